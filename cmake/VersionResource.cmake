# zuz_version_resource(TARGET DESCRIPTION): gives a Windows program a version resource
# (VERSIONINFO) with the CMake project's version, its file name and DESCRIPTION, compiled
# from cmake/version.rc.in. The product and publisher names are the installer's
# (installer/zuzararur.nsi), so that the programs and their Add/Remove Programs entry agree.
# Nothing happens outside the Windows build.
set(ZUZ_PRODUCT "Quillbase Zuzararur Tool")
set(ZUZ_PUBLISHER "The Zuzararur Tool developers")

function(zuz_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  enable_language(RC)
  get_target_property(ZUZ_VERSION_NAME ${target} OUTPUT_NAME)
  if(NOT ZUZ_VERSION_NAME)
    set(ZUZ_VERSION_NAME ${target})
  endif()
  set(ZUZ_VERSION_FILE ${ZUZ_VERSION_NAME}${CMAKE_EXECUTABLE_SUFFIX})
  set(ZUZ_VERSION_DESCRIPTION "${description}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
