# The head contexts and their VCF display-mode files.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/VcfFileName.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaHeadContext.cpp)
