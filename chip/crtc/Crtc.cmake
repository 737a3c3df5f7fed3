# The CRTCs' services.
target_sources(divedu_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/CrtcTimingChecks.cpp)
