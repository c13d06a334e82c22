# Warnings for our own targets only; third-party headers come in as system includes.
# Designated initializers leave the remaining fields at their defaults on purpose, so a
# missing field initializer is no fault here.
option(OSTREL_WERROR "Treat warnings in our own targets as errors" OFF)

function(ostrel_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wformat=2
    -Wno-missing-field-initializers)
  if(OSTREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
