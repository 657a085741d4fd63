# Runs the Java host of the embedded library in a real JVM and checks, besides its own exit
# status, what the game wrote on its console: the install folder's res/ holds a damaged sheet
# description, and only an asset search list with that folder before the game's own res/ reads
# it (the game's copy is sound).
#   cmake -DJAVA=... -DCLASSES=... -DLIBRARY_DIR=... -DWORK=... -P RunJvmHost.cmake
set(install ${WORK}/install)
file(REMOVE_RECURSE ${WORK})
file(WRITE ${install}/res/gameui/xue.plist "not a property list")
set(preload "")
if(PRELOAD)
  set(preload "LD_PRELOAD=${PRELOAD}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${preload}
          ${JAVA} -Xcheck:jni -Xrs -Xmx64m -XX:+UseSerialGC -XX:TieredStopAtLevel=1
          -Djava.library.path=${LIBRARY_DIR} -cp ${CLASSES}
          com.brask.game.EmbeddedHostTest ${install} ${WORK}/trace.jsonl
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 120)
message("${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the Java host failed: ${status}")
endif()
if(NOT out MATCHES "sheet description is not valid XML: gameui/xue.plist")
  message(FATAL_ERROR "the install folder's res/ was not searched before the game's own")
endif()
