# The program's version block: a small table generated at configure time from
# the project's version and names, compiled into cstdmf (build_info.cpp) and read
# as the program's version resource by resmgr (version_resource.cpp).
set(OV_PRODUCT_NAME "seaclient" CACHE STRING "ProductName of the version block")
set(OV_COMPANY_NAME "seaclient" CACHE STRING "CompanyName of the version block")
set(OV_VERSION_LANGUAGE "0x0409" CACHE STRING "Language id of the version block's translation")
set(OV_VERSION_CODE_PAGE "0x04B0" CACHE STRING "Code page of the version block's translation")
configure_file(${CMAKE_CURRENT_LIST_DIR}/version_table.h.in
  ${CMAKE_BINARY_DIR}/generated/ov_version_table.h @ONLY)
add_library(ov_version_table INTERFACE)
target_include_directories(ov_version_table INTERFACE ${CMAKE_BINARY_DIR}/generated)
