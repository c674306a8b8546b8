# services_resource_only(TARGET): TARGET is a DLL of resources alone, linked
# without the run-time and without an entry point.
function(services_resource_only target)
  set_target_properties(${target} PROPERTIES PREFIX "" LINKER_LANGUAGE C)
  if(SERVICES_ARCH STREQUAL "arm64")
    set_target_properties(${target} PROPERTIES RULE_LAUNCH_LINK ${PROJECT_SOURCE_DIR}/cmake/arm64-link-noentry)
  else()
    target_link_options(${target} PRIVATE -nostdlib -Wl,-e,0)
  endif()
endfunction()
