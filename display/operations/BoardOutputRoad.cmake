# The displays shown on an output of one of the maker's dual-head boards.
target_sources(divedu_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/VgaSystemBaseBoardOutputs.cpp)
