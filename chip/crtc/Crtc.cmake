# The CRTCs' services.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Crtc2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CrtcControl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CrtcTiming.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CrtcTimingChecks.cpp)
