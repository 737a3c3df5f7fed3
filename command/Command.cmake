target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CommandContext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CriticalSection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DebugHost.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Dispatcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DriverBase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EntryPoint.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ErrorRecord.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParamStream610.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParamStream700.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParamStreamFactory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordBases.cpp)
