# The adapter list, the DirectDraw device and surface, and what they share.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AdapterList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AdapterList9x.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AdapterListNt4.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AdapterListNt5.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DDrawDevice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DDrawGuids.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DDrawSurface.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FrameBufferMapping.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MultiMonitor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaInfo.cpp)
