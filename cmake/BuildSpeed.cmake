# A fresh build (CI's) spends most of its time compiling the same headers again. With
# OSTREL_UNITY on, libraries compile their sources in batches, and programs whose files
# each register themselves (tests, tool subcommands) share one precompiled set of the
# heavy headers instead. Incremental work is quicker with it off, its default.
option(OSTREL_UNITY "Batch library sources and precompile common headers" OFF)

# ostrel_batched(TARGET [SIZE]): TARGET's sources compiled in batches of SIZE (12 unless
# given). Files in one batch share a translation unit, so their file-local names must differ.
function(ostrel_batched target)
  set(size 12)
  if(ARGC GREATER 1)
    set(size ${ARGV1})
  endif()
  if(OSTREL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
    # GCC takes each batched file for a header and warns when a test's class derives from
    # its file's unnamed-namespace fixture; in a batch that is still one file's own type.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# ostrel_automoc(TARGET SOURCE...): moc runs for TARGET only when one of its SOURCEs
# declares a meta-object type. A target without one would still pay for the scan of every
# file and an empty moc unit, and its autogen step waits for all of its dependencies. The
# scan happens when CMake configures: the first Q_OBJECT in such a folder needs a re-run of
# cmake (the link otherwise fails on the type's missing vtable).
function(ostrel_automoc target)
  # AUTOMOC also reads the header named like each source.
  set(files ${ARGN})
  foreach(source IN LISTS ARGN)
    get_filename_component(directory ${source} DIRECTORY)
    get_filename_component(stem ${source} NAME_WE)
    if(EXISTS ${directory}/${stem}.h)
      list(APPEND files ${directory}/${stem}.h)
    endif()
  endforeach()
  foreach(source IN LISTS files)
    file(STRINGS ${source} declarations REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
    if(declarations)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
      return()
    endif()
  endforeach()
endfunction()

# ostrel_precompiled(TARGET HEADER...): HEADERs precompiled once for TARGET.
function(ostrel_precompiled target)
  if(OSTREL_UNITY)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# The standard headers nearly every file of ours includes.
set(OSTREL_COMMON_HEADERS <algorithm> <cstdint> <functional> <map> <memory> <optional> <string>
  <string_view> <vector>)

# lld links the large sanitized programs several times faster than GNU ld; used when the
# compiler can drive it.
option(OSTREL_LLD "Link with lld when it is installed" ON)
if(OSTREL_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" OSTREL_HAVE_LLD)
  if(OSTREL_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# ostrel_sanitized_speed(TARGET): TARGET is code the tests spend most of their time in (the
# decoder, the kit, the sample generator). In a Debug build with the sanitizers it is
# compiled with -O1, as the sanitizers advise for usable speed: their reports stay exact,
# and the tests that read a database or make a sample one take about half the time.
function(ostrel_sanitized_speed target)
  if(OSTREL_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()
