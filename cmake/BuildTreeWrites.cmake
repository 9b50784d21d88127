# What a test run writes into the build tree it runs from. Two runs of one tree share it, so a test keeps what it
# writes in its own folders (TUVO_TEST_OUTPUT for what a reader looks at) and the tree gains only ctest's own files:
# its logs under Testing/ and each test program's list of suites (cmake/QuorvelTestSuites.cmake). Included by
# cmake/TestTempFolder.cmake: a run's first entry marks its start, its last names the files written since. What a
# build makes (its outputs in build.ninja, CMake's and the code generators' files) is left out: a build meanwhile
# is no test's write.
cmake_policy(VERSION 3.25)

# Notes in `stamp` that the run starts now.
function(quorvel_mark_build_tree stamp)
  file(TOUCH "${stamp}")
endfunction()

# The files of `build_dir` written since `stamp` that neither ctest nor a build step (`make_program`'s) writes,
# relative to `build_dir`.
function(quorvel_build_tree_writes build_dir stamp make_program result)
  execute_process(COMMAND find . -type f -newer "${stamp}" WORKING_DIRECTORY "${build_dir}"
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" found "${found}")
  set(outputs "")
  if(make_program MATCHES "ninja" AND EXISTS "${build_dir}/build.ninja")
    execute_process(COMMAND "${make_program}" -C "${build_dir}" -t targets all
                    OUTPUT_VARIABLE targets ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REGEX REPLACE ": [^\n]*" "" targets "${targets}")
    string(REPLACE "\n" ";" outputs "${targets}")
  endif()
  set(writes "")
  foreach(path IN LISTS found)
    string(REGEX REPLACE "^[.]/" "" path "${path}")
    # ctest's logs and suite lists (a list is written whole under a name of its own, then renamed); CMake's,
    # ninja's and the code generators' own files.
    if(path MATCHES "^Testing/|_suites[.]cmake([.][0-9A-Za-z]+([.]json)?)?$|(^|/)CMakeFiles/|_autogen/|[.]cmake$"
       OR path MATCHES "^([.]ninja_[a-z]+|build[.]ninja|CMakeCache[.]txt|compile_commands[.]json)$"
       OR path IN_LIST outputs)
      continue()
    endif()
    list(APPEND writes "${path}")
  endforeach()
  set(${result} "${writes}" PARENT_SCOPE)
endfunction()
