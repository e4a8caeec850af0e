# The Windows build's installer: target `installer` (part of the build) makes
# Zuzararur-<version>-Setup.exe in the build tree with NSIS's makensis, from
# installer/zuzararur.nsi. Included once every program's target exists. The test
# installer_round_trip installs it silently into a fresh Wine prefix, builds the sample with
# the installed program, uninstalls it silently and checks what is gone and what stays.
if(NOT WIN32 OR NOT TARGET Zuzararur OR NOT TARGET vormtool)
  return()
endif()
find_program(ZUZ_MAKENSIS makensis)
if(NOT ZUZ_MAKENSIS)
  message(STATUS "makensis not found (Debian: nsis): the build makes no installer")
  return()
endif()

# The console twin goes in when the build has one: a program target named zuzararur-cli.
set(cli_target "")
zuz_targets_below(targets ${CMAKE_SOURCE_DIR})
foreach(target IN LISTS targets)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "EXECUTABLE")
    continue()
  endif()
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  string(TOLOWER "${name}" name)
  if(name STREQUAL "zuzararur-cli")
    set(cli_target ${target})
  endif()
endforeach()

set(installer_dir ${CMAKE_BINARY_DIR}/installer)
set(ZUZ_SETTINGS_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
set(README_CLI_LINE "")
set(cli_define "")
if(cli_target)
  set(README_CLI_LINE
      "zuzararur-cli.exe\n                The same tool for a command prompt and for scripts:\n                \"zuzararur-cli.exe --help\" shows how to use it.\n")
  set(cli_define -DCLI_EXE=$<TARGET_FILE:${cli_target}>)
endif()
# Windows line ends, for Notepad of every age.
configure_file(${CMAKE_SOURCE_DIR}/installer/ReadMe.txt.in "${installer_dir}/Read Me.txt" @ONLY
               NEWLINE_STYLE CRLF)

set(ZUZ_SETUP ${CMAKE_BINARY_DIR}/Zuzararur-${PROJECT_VERSION}-Setup.exe)
add_custom_command(
  OUTPUT ${ZUZ_SETUP}
  COMMAND ${ZUZ_MAKENSIS} -V2 -WX -DVERSION=${PROJECT_VERSION} -DOUTFILE=${ZUZ_SETUP}
          -DZUZARARUR_EXE=$<TARGET_FILE:Zuzararur> -DVORMTOOL_EXE=$<TARGET_FILE:vormtool>
          "-DREADME=${installer_dir}/Read Me.txt" ${cli_define}
          ${CMAKE_SOURCE_DIR}/installer/zuzararur.nsi
  DEPENDS Zuzararur vormtool ${cli_target} ${CMAKE_SOURCE_DIR}/installer/zuzararur.nsi
          "${installer_dir}/Read Me.txt"
  COMMENT "Making the installer Zuzararur-${PROJECT_VERSION}-Setup.exe"
  VERBATIM)
add_custom_target(installer ALL DEPENDS ${ZUZ_SETUP})

if(ZUZ_TESTS)
  set(expected_files Zuzararur.exe vormtool.exe "Read Me.txt" Uninstall.exe)
  if(cli_target)
    list(APPEND expected_files zuzararur-cli.exe)
  endif()
  list(JOIN expected_files "|" expected_files)
  add_test(NAME installer_round_trip
           COMMAND bash ${CMAKE_SOURCE_DIR}/installer/round_trip_test.sh ${ZUZ_SETUP}
                   ${PROJECT_VERSION} ${ZUZ_SETTINGS_VERSION} "${expected_files}")
  set_tests_properties(installer_round_trip PROPERTIES LABELS installer TIMEOUT 600)
endif()
