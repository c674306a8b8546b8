# services_version_info(TARGET DESCRIPTION): gives TARGET a VERSIONINFO
# resource with the project's version as file and product version, its file
# name as original file name and DESCRIPTION. Driver packages compare the file
# version when they replace a file, so every DLL we ship carries one.
set(SERVICES_VERSION_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/versioninfo.rc.in)

function(services_version_info target description)
  set(VERSION_DESCRIPTION "${description}")
  set(VERSION_INTERNAL_NAME "${target}")
  set(VERSION_TWEAK 0)
  if(PROJECT_VERSION_TWEAK)
    set(VERSION_TWEAK ${PROJECT_VERSION_TWEAK})
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(VERSION_FILE_TYPE VFT_APP)
  else()
    set(VERSION_FILE_TYPE VFT_DLL)
  endif()
  # The file name is only known at generation time, hence the two steps.
  set(configured ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc.in)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${SERVICES_VERSION_TEMPLATE} ${configured} @ONLY)
  file(GENERATE OUTPUT ${generated} INPUT ${configured})
  target_sources(${target} PRIVATE ${generated})
endfunction()
