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

// ---- Dialogs and their controls -------------------------------------------------------
#define IDD_ERROR_LOG_NOTICE 207
#define IDC_NOTICE_TEXT 1190
