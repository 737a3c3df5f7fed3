# The pixel and system PLLs of the chips with their own DAC.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PllProgramming.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PllSearch.cpp)
