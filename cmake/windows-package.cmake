# The Windows programs as a flat zip, unzipped into the board's door folder:
# the programs (the door, the inspect tool and the bridge), ORVANEX.COM for
# a board in a DOS emulator, the sample ORVANEX.CFG, LICENSE.TXT and
# README.TXT (CR LF).
#   cpack -G ZIP      gives orvanex-<version>-win32.zip or -win64.zip
if(NOT ORVANEX_WINDOWS_PACKAGE)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(ORVANEX_WINDOWS_PACKAGE win64)
  else()
    set(ORVANEX_WINDOWS_PACKAGE win32)
  endif()
endif()
# The licence with the line ends Windows' editors show.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE ORVANEX_LICENSE)
string(REPLACE "\n" "\r\n" ORVANEX_LICENSE "${ORVANEX_LICENSE}")
file(WRITE ${CMAKE_BINARY_DIR}/LICENSE.TXT "${ORVANEX_LICENSE}")
install(FILES ${CMAKE_BINARY_DIR}/LICENSE.TXT packaging/windows/README.TXT DESTINATION .)
install(FILES examples/orvanex.CFG DESTINATION . RENAME ORVANEX.CFG)
if(ORVANEX_NASM)
  install(FILES ${CMAKE_BINARY_DIR}/ORVANEX.COM DESTINATION .)
endif()

set(CPACK_PACKAGE_NAME orvanex)
set(CPACK_PACKAGE_VENDOR "The Orvanex developers")
set(CPACK_PACKAGE_FILE_NAME orvanex-${PROJECT_VERSION}-${ORVANEX_WINDOWS_PACKAGE})
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES TRUE)
include(CPack)
