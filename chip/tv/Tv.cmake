# Register access of both TV encoders, and the TV output service in its folders: the tables,
# the lookups and controls, mode programming and the picture settings.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/EncoderFields.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EncoderRegs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExtEncoderAccess.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tables/TvPictureTables.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tables/TvRegisterSetTables.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tables/TvTimingTables.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service/TvConnection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service/TvEncoderControl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service/TvLookups.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service/TvModeChecks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program/TvAdjustments.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program/TvEncoderPll.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program/TvProgramFromMode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program/TvProgramMode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program/TvProgramStandard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program/TvRegisterSet3.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture/TvPictureSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture/TvPictureWriters.cpp)
