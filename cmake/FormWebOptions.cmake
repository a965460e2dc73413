# Compile and link options of the browser build (Debian's emscripten).
#
# The mixer's SSE2 code builds on WebAssembly's 128-bit SIMD, whose float
# arithmetic is IEEE single precision as SSE2's is; with contraction
# forbidden the player's output stays bit-identical to the other builds.
# A failing file operation raises a C++ exception that the handlers' caller
# catches, so exceptions use WebAssembly's own exception handling.
add_compile_options(-msimd128 -msse2 -ffp-contract=off -fwasm-exceptions)
add_link_options(-fwasm-exceptions)
