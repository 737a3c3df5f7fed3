# The second CRTC of the TV output: its controller, the video PLL and the memory priorities.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Crtc2Controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Crtc2Interface.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Crtc2MemoryPriority.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Crtc2VideoPll.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VideoPllMath.cpp)
