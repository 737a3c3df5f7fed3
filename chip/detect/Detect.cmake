# Peripheral detection on bus 1, the second output device's byte and register reads and the
# device of 16-bit registers.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/IdDevice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PeripheralDetect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SecondDevice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SecondDeviceOutput.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SecondDeviceSynthesizer.cpp)
