# The payload files, in resource order, relative to the payload folder of a runtime build:
# the stand-in executable, its user library, a program library built like them, and small
# stand-in files for the rest. The tool writes them under the names of its payload table;
# the names here only tell the files apart.
set(ZUZ_PAYLOAD_FILES ZuzStandInRuntime.exe QB_USR.DLL QBRCORE.DLL)
foreach(n RANGE 4 31)
  if(n LESS 10)
    set(n "0${n}")
  endif()
  list(APPEND ZUZ_PAYLOAD_FILES stand-in-${n}.bin)
endforeach()

# Writes the stand-in files 4 to 31 into `dir`. Some carry marker texts on purpose: the tool
# must copy them unchanged, markers and all.
function(zuz_write_stand_in_files dir)
  set(kinds "program library" "program library" "program library" "program library"
            "program library" "program library" "program library" "program library"
            "program library" "program library" "program library" "system run-time library"
            "system run-time library" "system run-time library" "system run-time library"
            "spelling checker" "dictionary" "user dictionary" "XML library" "XSLT library"
            "XPath library" "character conversion library" "archive library"
            "resource library" "font library" "language library" "driver library" "help file")
  foreach(n RANGE 4 31)
    math(EXPR index "${n} - 4")
    list(GET kinds ${index} kind)
    math(EXPR file_index "${n} - 1")
    list(GET ZUZ_PAYLOAD_FILES ${file_index} name)
    set(text "Stand-in ${kind} of the test runtime, resource ${n}.\n")
    math(EXPR remainder "${n} % 4")
    if(remainder EQUAL 0)
      string(APPEND text "Loads QBRSRC.DLL for .USR and .usr documents of UFSN567890.\n"
                         "Opens UFSS56789 as UFSNN6789.\n")
    endif()
    if(n EQUAL 31)
      string(REPEAT "Help topic text.\n" 1200 topics)  # more than one 16000-byte chunk
      string(APPEND text "${topics}")
    endif()
    file(CONFIGURE OUTPUT ${dir}/${name} CONTENT "${text}")
  endforeach()
endfunction()
