# What makes the module loadable into hardened processes: every indirect call
# of its code checked by Control Flow Guard, the stack protector's cookie in
# every function with an array or an address-taken local, and a module linked
# with the guard's table of valid call targets and, on x64, marked compatible
# with the shadow stack (CET). The module's load configuration
# (entry/LoadConfig.cpp) names the cookie and the guard's fields; the build's
# check (tools/dist/check_hardening.py) reads them back.

# services_hardened_code(TARGET): TARGET's code is compiled with the checks.
function(services_hardened_code target)
  target_compile_options(${target} PRIVATE -Xclang -cfguard -fstack-protector-strong)
endfunction()

# services_hardened_module(TARGET): the DLL TARGET is linked with the guard's
# table (and on x64 the shadow-stack flag).
function(services_hardened_module target)
  services_hardened_code(${target})
  if(SERVICES_ARCH STREQUAL "x64")
    target_link_options(${target} PRIVATE -Wl,--Xlink=-guard:cf -Wl,--Xlink=-cetcompat)
  elseif(SERVICES_ARCH STREQUAL "x86")
    # NO_SEH: no code of the module registers an exception handler on the
    # stack (x86 exceptions unwind by DWARF tables); a safe handler table
    # cannot be had, the run-time objects of Debian's MinGW-w64 are not
    # SafeSEH-compatible.
    target_link_options(${target} PRIVATE -Wl,--Xlink=-guard:cf -Wl,--no-seh)
  else()
    set_target_properties(${target} PROPERTIES RULE_LAUNCH_LINK ${PROJECT_SOURCE_DIR}/cmake/arm64-link-guarded)
  endif()
endfunction()
