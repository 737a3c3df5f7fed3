# A TV output's allocation and first selection through the stand-in core and DIVEDU.DLL on the
# board the core hosts; prints figures, asserts nothing.
add_executable(tv_road_bench ${CMAKE_CURRENT_LIST_DIR}/TvRoadBench.cpp
                             ${PROJECT_SOURCE_DIR}/tests/dualhead/road/HostedTvBoard.cpp)
target_include_directories(tv_road_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/dualhead/road)
target_link_libraries(tv_road_bench PRIVATE qor_app)
add_dependencies(tv_road_bench DIVEDU)
