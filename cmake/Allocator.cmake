# The programs' allocator. The application reads, builds and renders on several threads at
# once; glibc's allocator makes them take turns on a few shared arenas (more arenas left
# freed memory piling up where other threads could not reuse it), while jemalloc gives each
# thread a cache of its own and hands unused pages back after a while. Sanitizer and fuzzing
# builds keep the sanitizers' own allocator.
option(OSTREL_JEMALLOC "Link the programs with jemalloc" ON)
if(OSTREL_JEMALLOC AND NOT OSTREL_SANITIZE AND NOT OSTREL_FUZZ)
  pkg_check_modules(JEMALLOC REQUIRED IMPORTED_TARGET jemalloc)
endif()

# Links `target`, a program, with the allocator. Only programs take it: a library loaded later
# would swap the allocator under memory already handed out.
function(ostrel_allocator target)
  if(TARGET PkgConfig::JEMALLOC)
    # Kept even where the program names no allocator function itself (its C++ runtime does).
    target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed" PkgConfig::JEMALLOC "-Wl,--pop-state")
  endif()
endfunction()
