// Resource numbers of the program: strings, dialogs and controls. Both the resource script
// and the code include this file, so it holds only #define lines the resource compiler reads.
#pragma once

// ---- Strings --------------------------------------------------------------------------
#define IDS_ADD_FILE_TITLE 21
#define IDS_SOLUTION_NAME_TEMPLATE 22
#define IDS_OPTIONS_FILE_NAME 23
#define IDS_CAUTION 24
#define IDS_DEFAULT_EXTENSION 25
#define IDS_DEFAULT_BINDING_KEY 26
#define IDS_BUILD_FAILED 27
#define IDS_EXTENSION_IN_USE 28
#define IDS_NEW_FOLDER_NOTE 29
#define IDS_FOLDER_SUFFIX 30
#define IDS_COPYING_FILES 31
#define IDS_UPDATING_FILES 32
#define IDS_CREATING_ENGINE 33
#define IDS_ERROR 34
#define IDS_NEEDS_NEWER_SYSTEM 35
#define IDS_EXTENSION_RESERVED 36
#define IDS_ADD_QB5 37
#define IDS_REMOVE_QB5 38
#define IDS_PATH_TOO_LONG 39
#define IDS_CANNOT_OPEN 40
#define IDS_ERROR_LOG_NAME 41
#define IDS_LOG_STARTED 42
#define IDS_LOG_STOPPED 43
#define IDS_LOG_NOTICE 44
#define IDS_LOG_PROCESSING_FILE 45
#define IDS_LOG_NAME_NEEDS_REBUILD 46
#define IDS_LOG_NAME_REBUILT 47
#define IDS_LOG_REFERENCE_CORRUPT 48
#define IDS_LOG_MEMORY_ERROR 49
#define IDS_LOG_LIBRARY_DAMAGED_5 50
#define IDS_LOG_LIBRARY_DAMAGED_6 51
#define IDS_LOG_LIBRARY_DAMAGED_7 52
#define IDS_LOG_ITEMS_MISSING 53
#define IDS_LOG_TEXT_TRUNCATED 54
#define IDS_LOG_TRUNCATED_TEXT 55
#define IDS_LOG_RUNTIME_CORRUPT 56
#define IDS_LOG_PRIMARY_NOT_OPENED 57
// Our own strings, after the ones above.
#define IDS_CANNOT_USE 58
#define IDS_REASON_MISSING 59
#define IDS_REASON_NOT_A_FILE 60
#define IDS_REASON_CODE 61
#define IDS_REASON_BARE_CODE 62
#define IDS_REASON_OTHER_VERSION 63
#define IDS_REASON_SECOND_OPTIONS 64
#define IDS_REASON_TAKEN_TWICE 65
#define IDS_REASON_SAME_OUTPUT_NAME 66
#define IDS_NO_USABLE_FILE 67
#define IDS_LOCATION_UNUSABLE 68
#define IDS_VERIFYING_FILES 69
#define IDS_LOG_VERIFY_DAMAGED 70
#define IDS_LOG_VERIFY_REFERENCE 71
#define IDS_LOG_VERIFY_OPTIONS 72
#define IDS_LOG_VERIFY_RUNTIME 73
#define IDS_LOG_VERIFY_MISSING 74
#define IDS_FOLDER_NOT_REMOVED 75
// Names in the solution folder and inputs that cannot be read (numbered from 90).
#define IDS_REASON_RUNTIME_FILE_NAME 90
#define IDS_REASON_TEMPORARY_NAME 91
#define IDS_REASON_PATH_TOO_LONG 92
#define IDS_REASON_UNREADABLE 93
#define IDS_LOG_SCRIPT_NOT_FOUND 94
// A failed or cancelled build in the build's own words.
#define IDS_LOG_BUILD_FAILED 95
#define IDS_BUILD_CANCELLED 96
#define IDS_BUILD_CANCELLED_LEFT 97

// ---- Dialogs and their controls -------------------------------------------------------
#define IDD_ERROR_LOG_NOTICE 207
#define IDC_NOTICE_TEXT 1190

// Wizard pages, the rename dialog and their controls. Control numbers repeat from page to
// page; each page's code gives them the meaning they have there.
#define IDD_WELCOME_PAGE 200
#define IDD_CUSTOMIZE_PAGE 201
#define IDD_FILES_PAGE 202
#define IDD_PRIMARY_PAGE 203
#define IDD_RUNTIME_PAGE 204
#define IDD_EXTENSION_PAGE 205
#define IDD_LOCATION_PAGE 206
#define IDD_RENAME_FILE 210
#define IDC_PICTURE_AREA 5
#define IDC_BUTTON_1 1021
#define IDC_BUTTON_2 1022
#define IDC_BUTTON_3 1023
#define IDC_LIST_1 1031
#define IDC_EDIT_1 1041
#define IDC_EDIT_2 1042
#define IDC_CHECK_1 1051
#define IDC_CHECK_2 1052
#define IDC_CHECK_3 1053
#define IDC_CHECK_4 1054
#define IDC_CHECK_5 1055
#define IDC_CHECK_6 1056
#define IDC_COMBO_1 1061
#define IDC_COMBO_2 1062
#define IDC_COMBO_3 1063
#define IDC_PAGE_TITLE 1071
#define IDC_TEXT_2 1072
#define IDC_TEXT_3 1073
#define IDC_GROUP_1 1091
// The welcome picture (type "SBITMAP") and the open-file filter (type "FILTERLIST").
#define IDB_WELCOME_PICTURE 2001
#define IDR_FILE_FILTER 20
// The progress dialog's animation (type "AVI").
#define IDR_PROGRESS_ANIMATION 1111

// The build's dialogs: the progress dialog and "Solution Created". The status text is
// IDC_PAGE_TITLE (1071) and the folder field IDC_EDIT_1 (1041).
#define IDD_PROGRESS 110
#define IDD_SOLUTION_CREATED 111
#define IDC_PROGRESS_ANIMATION 1081
#define IDC_PROGRESS_BAR 1082
