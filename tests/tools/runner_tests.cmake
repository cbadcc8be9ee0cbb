# End-to-end tests of the 68000 runner on programs assembled from
# programs/*.s, shared by the native build and the Windows build (where the
# runner runs under wine):
#   runner_tests(<test name prefix> <runner program> <emulator or "">)
set(RUNNER_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(runner_tests prefix runner emulator)
  set(img ${CMAKE_CURRENT_BINARY_DIR}/programs)
  file(MAKE_DIRECTORY ${img})
  set(images)
  foreach(p mix hello entry regs runaway runaway_jump faults)
    m68k_flat_image(${img}/${p}.bin ${RUNNER_TESTS_DIR}/programs/${p}.s 0x10000)
    list(APPEND images ${img}/${p}.bin)
  endforeach()
  # The bench's workload, one round: its kernels check their own results.
  m68k_flat_image(${img}/workload.bin ${CMAKE_SOURCE_DIR}/tools/bench/workload.s 0x10000)
  list(APPEND images ${img}/workload.bin)
  add_custom_target(${prefix}_programs ALL DEPENDS ${images})

  # runner_case(<name> STATUS <n> ARGS <arg>... [STDOUT_IS <text>]
  #             [STDOUT <regex>] [STDERR <regex>] [RAMDUMP])
  function(runner_case name)
    cmake_parse_arguments(PARSE_ARGV 1 c "RAMDUMP" "STATUS;STDOUT_IS;STDOUT;STDERR" "ARGS")
    string(REPLACE ";" "|" args "${c_ARGS}")
    set(defs -DRUNNER=${runner} -DEMULATOR=${emulator} -DARGS=${args} -DSTATUS=${c_STATUS}
             -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/work/${name})
    foreach(key STDOUT_IS STDOUT STDERR)
      if(DEFINED c_${key})
        list(APPEND defs "-D${key}=${c_${key}}")
      endif()
    endforeach()
    if(c_RAMDUMP)
      list(APPEND defs -DRAMDUMP=1)
    endif()
    add_test(NAME ${prefix}.${name} COMMAND ${CMAKE_COMMAND} ${defs} -P ${RUNNER_TESTS_DIR}/run_check.cmake)
  endfunction()

  # Programs that check their own results: the status names a failed check.
  runner_case(mix STATUS 0 ARGS ${img}/mix.bin STDOUT_IS "mix: all checks passed\\n")
  runner_case(mix_interp STATUS 0 ARGS --interp ${img}/mix.bin STDOUT_IS "mix: all checks passed\\n")
  runner_case(mix_under_limit STATUS 0 ARGS --limit 100000000 ${img}/mix.bin
              STDOUT_IS "mix: all checks passed\\n")
  runner_case(bench_workload STATUS 0 ARGS --interp ${img}/workload.bin)
  runner_case(console STATUS 0 ARGS ${img}/hello.bin
              STDOUT "^part one, then a line\\ntail\\n\\nx[.]+E\\n$")

  # The exit status is F$Exit's; the options place the image, entry and stack.
  runner_case(status_default_stack STATUS 8 ARGS ${img}/entry.bin)
  runner_case(status_stack STATUS 42 ARGS --stack 0x2A0000 ${img}/entry.bin)
  runner_case(status_pc STATUS 101 ARGS --pc 0x10020 ${img}/entry.bin)
  runner_case(status_load STATUS 102 ARGS --load 0x20000 --pc 0x20020 ${img}/entry.bin)
  # A status of 256 must not read as success where exit codes have 8 bits.
  runner_case(status_above_255 STATUS 255 ARGS --stack 0x1000000 ${img}/entry.bin)

  # --regs shows the registers where F$Exit ended the program, and the clock
  # counts every instruction once.
  runner_case(regs STATUS 0 ARGS --regs ${img}/regs.bin STDOUT_IS
    "pc=010066 d=0000ffff 11110000 22222222 33333333 44444444 55555555 66666666 77777777\\na=00a0a0a0 00a1a1a1 00a2a2a2 00a3a3a3 00a4a4a4 00a5a5a5 00a6a6a6 00080000\\nccr=15 sr=0015 insns=29\\n")

  # Fatal reports: exit status 1, the report on standard error, the memory
  # dump in the working folder. The limit stops the endless loop at its loop
  # head after 50,000 rounds (the clock reaches 100,001 at the BRA).
  runner_case(limit STATUS 1 ARGS --limit 100000 --regs ${img}/runaway.bin RAMDUMP STDOUT "^$"
    STDERR "(^|\\n)FATAL: instruction limit 100000 reached at 010002\\n  pc=010002 d=0000c350 00000000 ")
  # A loop of jumps has no backward branch to stop at: the limit stops it
  # a field's length (66,666 instructions) past the limit, at its jump.
  runner_case(limit_jump_loop STATUS 1 ARGS --limit 100000 --regs ${img}/runaway_jump.bin RAMDUMP STDOUT "^$"
    STDERR "(^|\\n)FATAL: instruction limit 100000 reached at 010004\\n  pc=010004 ")
  runner_case(fault_illegal STATUS 1 ARGS ${img}/faults.bin RAMDUMP
    STDERR "FATAL: CPU exception 4 at 010000 ")
  runner_case(fault_zero_divide STATUS 1 ARGS --pc 0x10010 ${img}/faults.bin RAMDUMP
    STDERR "FATAL: CPU exception 5 at 010014 ")
  runner_case(fault_unsupported_opcode STATUS 1 ARGS --pc 0x10020 ${img}/faults.bin RAMDUMP
    STDERR "FATAL: interpreter: unsupported opcode a000 at 010020")

  # Bad command lines and images are refused before anything runs.
  runner_case(missing_image STATUS 2 ARGS ${img}/no_such_image.bin STDERR "m68k_run: cannot read ")
  runner_case(image_too_large STATUS 2 ARGS --load 0xFFFFF0 ${img}/mix.bin STDERR "does not fit at fffff0")
  runner_case(bad_option STATUS 2 ARGS --frobnicate ${img}/mix.bin STDERR "^usage: m68k_run ")
  runner_case(bad_number STATUS 2 ARGS --limit 12x ${img}/mix.bin STDERR "^usage: m68k_run ")
  runner_case(load_outside_memory STATUS 2 ARGS --load 0x1000000 ${img}/mix.bin STDERR "^usage: m68k_run ")
  if(NOT WIN32)
    # An endless file is read only as far as it could fit.
    runner_case(endless_image STATUS 2 ARGS /dev/zero STDERR "does not fit at 010000")
  endif()
endfunction()
