/* Ids shared by the module, the driver's resource DLL and the tests.
   Plain #defines: resource scripts include this file too. */
#ifndef SERVICES_RESOURCE_IDS_H
#define SERVICES_RESOURCE_IDS_H

/* Resource types */
#define RT_PRINTER_STREAM 275 /* canned printer streams */
#define RT_SERVICES_DATA  296 /* glyph images and page kinds */

/* Dialogs (resource DLL) */
#define IDD_SERVICES     206
#define IDD_ALIGN_INTRO  264
#define IDD_ALIGN_SELECT 265
#define IDD_ALIGN_RESULT 266
#define IDD_CLEAN_INTRO  267
#define IDD_CLEAN_RESULT 288

/* Strings (resource DLL) */
#define IDS_CAPTION          272
#define IDS_BUSY_NOTICE      273
#define IDS_VALUE_EACH_GROUP 275
#define IDS_DOC_MAINTENANCE  400
#define IDS_DOC_ALIGNMENT    401
#define IDS_DOC_SELECTIONS   402
#define IDS_DOC_ACCURACY     403
#define IDS_DOC_CLEAN        404
#define IDS_DOC_PRIME        405

/* Strings (the module itself): what the page tells the user when a task
   fails or the printer is not ready. %1 is the printer's name, the
   renderer's DLL, the resource's id or the system's text; %2 a number of
   documents. A
   driver's resource DLL may translate them under the same ids. */
#define IDS_OWN_FIRST         1000
#define IDS_OWN_LAST          1099
#define IDS_FAILED_ALIGN      1001
#define IDS_FAILED_CLEAN      1002
#define IDS_FAILED_PRIME      1003
#define IDS_FAILED_VALUES     1004
#define IDS_FAILED_CHECK      1005
#define IDS_UNSHOWN_AFTER_CLEAN   1006
#define IDS_UNSHOWN_AFTER_PATTERN 1007
#define IDS_UNSHOWN_AFTER_CHECK   1008
#define IDS_WHY_UNREACHABLE   1010
#define IDS_WHY_REFUSED       1011
#define IDS_WHY_RENDERER      1012
#define IDS_WHY_RESOURCES     1013
#define IDS_WHY_MEMORY        1014
#define IDS_WHY_UNKNOWN       1015
#define IDS_WHY_BUSY          1016
#define IDS_WHY_NOTHING_RENDERED 1017
#define IDS_WHY_DIALOG        1018
#define IDS_WHY_RENDERER_PLATFORM 1019
#define IDS_SYSTEM_SAYS       1020
#define IDS_OWN_CAPTION       1021
/* The task texts of a round that repeats a step after the first round
   printed (another clean, the patterns chosen again against the same page):
   1001 to 1009 has no room for them, so they stand together here. */
#define IDS_FAILED_CLEAN_AGAIN   1022
#define IDS_UNSHOWN_CHOICE_AGAIN 1023
#define IDS_FAILED_VALUES_AGAIN  1024
/* Reasons added after 1010 to 1019 was full. */
#define IDS_WHY_NOT_PERMITTED 1025
#define IDS_WHY_RETRY         1026
#define IDS_STATE_DELETING    1030
#define IDS_STATE_PAUSED      1031
#define IDS_STATE_OFFLINE     1032
#define IDS_STATE_QUEUED      1033
#define IDS_STATE_ASK         1034
#define IDS_SEND_ANYWAY       1035
/* IDS_STATE_QUEUED for one document */
#define IDS_STATE_QUEUED_ONE  1036
#define IDS_PROBLEM_ERROR     1040
#define IDS_PROBLEM_PAPER_OUT 1041
#define IDS_PROBLEM_PAPER_JAM 1042
#define IDS_PROBLEM_PAPER     1043
#define IDS_PROBLEM_DOOR_OPEN 1044
#define IDS_PROBLEM_NO_INK    1045
#define IDS_PROBLEM_BIN_FULL  1046
#define IDS_PROBLEM_ATTENTION 1047
#define IDS_PROBLEM_MEMORY    1048
#define IDS_PROBLEM_PAGE_PUNT 1049

/* Canned streams, type 275 (resource DLL) */
#define IDR_STREAM_ACCURACY  201
#define IDR_STREAM_ALIGNMENT 202
#define IDR_STREAM_CLEAN     277
#define IDR_STREAM_PRIME     294

/* Data, type 296 (resource DLL) */
#define IDR_GLYPHS_DIGITS  297
#define IDR_GLYPHS_LETTERS 298
#define IDR_KIND_ALIGNMENT 299
#define IDR_KIND_ACCURACY  300

/* Bitmaps and icon (the module itself) */
#define IDB_ALIGN_INTRO         269
#define IDB_CLEAN_INTRO         270
#define IDI_SERVICES            271
#define IDB_ALIGN_RESULT        287
#define IDB_CLEAN_RESULT        295
/* Each picture twice as large, at its id + IDB_SOURCE_OFFSET (the module
   itself): the source from which the module draws it at its control's size */
#define IDB_SOURCE_OFFSET       1000
#define IDB_ALIGN_INTRO_SOURCE  1269
#define IDB_CLEAN_INTRO_SOURCE  1270
#define IDB_ALIGN_RESULT_SOURCE 1287
#define IDB_CLEAN_RESULT_SOURCE 1295

/* Controls of dialog 206 */
#define IDC_NOTICE         103
#define IDC_ALIGN_BUTTON   208
#define IDC_CLEAN_BUTTON   209
#define IDC_ALIGN_TEXT     212
#define IDC_CLEAN_TEXT     213
#define IDC_MAINTAIN_GROUP 216
#define IDC_SELECT_TEXT    217
#define IDC_SERVICES_ICON  271

/* Controls of the task dialogs */
#define IDC_CONTINUE      11
#define IDC_CLEAN_TEXT1   223
#define IDC_CLEAN_TEXT2   224
#define IDC_CLEAN         225
#define IDC_ALIGN_TEXT1   227
#define IDC_ALIGN_TEXT2   228
#define IDC_RESULT_TEXT1  260
#define IDC_RESULT_TEXT2  261
#define IDC_DONE          262
#define IDC_ALIGN         263
#define IDC_CLEANED_TEXT1 289
#define IDC_CLEANED_TEXT2 290
#define IDC_CLEANED_TEXT3 291
#define IDC_CLEANED_TEXT4 292
#define IDC_PRIME         293
#define IDC_SET_A_FIRST   301 /* A1..A11: 301..311 */
#define IDC_SET_A_LAST    311
#define IDC_SET_B_FIRST   312 /* B1..B11: 312..322 */
#define IDC_SET_B_LAST    322
#define IDC_SET_C_FIRST   323 /* C1..C11: 323..333 */
#define IDC_SET_C_LAST    333

#endif
