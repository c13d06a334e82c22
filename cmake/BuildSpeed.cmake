# A fresh build (CI's) spends most of its time compiling the same headers again. With
# OSTREL_UNITY on, libraries compile their sources in batches, and programs whose files
# each register themselves (tests, tool subcommands) share one precompiled set of the
# heavy headers instead. Incremental work is quicker with it off, its default.
option(OSTREL_UNITY "Batch library sources and precompile common headers" OFF)

# ostrel_batched(TARGET): TARGET's sources compiled in batches.
function(ostrel_batched target)
  if(OSTREL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
  endif()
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
