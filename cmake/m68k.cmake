# 68000 test programs are assembled from our own sources with GNU as for m68k
# and linked into flat images at a fixed load address.
find_program(M68K_AS m68k-linux-gnu-as REQUIRED)
find_program(M68K_LD m68k-linux-gnu-ld REQUIRED)
find_program(M68K_OBJCOPY m68k-linux-gnu-objcopy REQUIRED)

# m68k_flat_image(<output .bin> <source .s> <load address>)
function(m68k_flat_image out src address)
  get_filename_component(name ${out} NAME_WE)
  set(obj ${CMAKE_CURRENT_BINARY_DIR}/${name}.o)
  set(elf ${CMAKE_CURRENT_BINARY_DIR}/${name}.elf)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${M68K_AS} -m68000 --register-prefix-optional -o ${obj} ${src}
    COMMAND ${M68K_LD} -Ttext=${address} -e ${address} -o ${elf} ${obj}
    COMMAND ${M68K_OBJCOPY} -O binary ${elf} ${out}
    DEPENDS ${src}
    COMMENT "Assembling ${name}"
    VERBATIM)
endfunction()
