# The hardening Debian gives its own packages (what dpkg-buildflags adds to a package build),
# for every build of ours: the stack protector, control-flow protection, format checks, and
# relocations made read-only and bound before main() runs. _FORTIFY_SOURCE needs an
# optimizing build; the sanitizer builds leave it out, as their own checks of the same calls
# take its place.
option(OSTREL_HARDENING "Build with Debian's default hardening flags" ON)
set(OSTREL_FORTIFIED OFF)
if(OSTREL_HARDENING)
  add_compile_options(-fstack-protector-strong -fcf-protection -Wformat -Werror=format-security)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
  if(NOT OSTREL_SANITIZE AND NOT OSTREL_FUZZ AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    add_compile_definitions(_FORTIFY_SOURCE=2)
    set(OSTREL_FORTIFIED ON)
  endif()
endif()
