# services_resource_only(TARGET): TARGET is a DLL of resources alone, linked
# without the run-time and without an entry point.
function(services_resource_only target)
  set_target_properties(${target} PROPERTIES PREFIX "" LINKER_LANGUAGE C)
  if(SERVICES_ARCH STREQUAL "arm64")
    set(lld_link ${SERVICES_ARM64_PLATFORM}/bin/zig-lld-link)
  else()
    find_program(SERVICES_LLD_LINK NAMES lld-link-14 lld-link REQUIRED)
    set(lld_link ${SERVICES_LLD_LINK})
  endif()
  set_target_properties(${target} PROPERTIES RULE_LAUNCH_LINK
    "${PROJECT_SOURCE_DIR}/cmake/link-noentry ${lld_link} ${SERVICES_ARCH}")
endfunction()
