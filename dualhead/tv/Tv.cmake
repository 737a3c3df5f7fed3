# The TV encoder of the TV output.
target_sources(divedu_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/TvEncoder.cpp)
