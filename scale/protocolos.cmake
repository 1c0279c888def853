# The parsers alone (Qt Core only), also included by the fuzz build, which has no windows or devices.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core)
add_library(qx_scale_protocolos STATIC
  ${CMAKE_CURRENT_LIST_DIR}/protocolos.h ${CMAKE_CURRENT_LIST_DIR}/protocolos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extenso.h ${CMAKE_CURRENT_LIST_DIR}/extenso.cpp)
target_include_directories(qx_scale_protocolos PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qx_scale_protocolos PUBLIC Qt6::Core)
