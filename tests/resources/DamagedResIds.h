/* Ids of damagedres.dll's templates that only the dialog manager's own way
   of reading shows to be damaged, shared by its script and the tests. */
#ifndef DAMAGED_RES_IDS_H
#define DAMAGED_RES_IDS_H

#define DAMAGED_ODD_DATA      901 /* an odd creation-data count */
#define DAMAGED_MESSAGE_FONT  902 /* point size 0x7FFF with a typeface after it */
#define DAMAGED_AT_TWO_MOD_4  903 /* whole only when read from a DWORD boundary */

#endif
