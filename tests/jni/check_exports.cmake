# Checks that LIBRARY exports the library entry, the renderer natives and the bridge functions
# under their plain (unmangled) names.
find_program(NM nm REQUIRED)
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
set(missing "")
foreach(name JNI_OnLoad JNI_OnUnload showLeaderboardJNI sendScoreJNI sendScoresJNI showMoregameJNI openUrlJNI
             Java_table_host_NativeBridge_nativeControls Java_table_host_NativeBridge_nativePerformControl
             Java_table_host_NativeBridge_nativeInit Java_table_host_NativeBridge_nativeRender)
  if(NOT symbols MATCHES " T ${name}\n")
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not exported by ${LIBRARY}: ${missing}")
endif()
message(STATUS "all bridge functions exported")
