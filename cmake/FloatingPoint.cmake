# The same battle must end in the same state on every processor. GCC fuses a*b+c into one
# multiply-add by default where the processor has one (arm64), which rounds once instead of
# twice; keep every multiply and add separate. The elementary functions the rules need come
# from engine/core/StableMath, not from the C library.
add_compile_options(-ffp-contract=off)
