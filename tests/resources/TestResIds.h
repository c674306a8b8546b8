/* Ids of testres.dll, shared by its script and the tests. */
#ifndef TEST_RES_IDS_H
#define TEST_RES_IDS_H

#define TEST_STRING_70   10
#define TEST_STRING_1    11
#define TEST_STREAM      5
#define TEST_DATA        7
#define TEST_DIALOG      9
#define TEST_PICTURES    12 /* DIALOG layout */
#define TEST_PICTURES_EX 13 /* DIALOGEX layout */

#endif
