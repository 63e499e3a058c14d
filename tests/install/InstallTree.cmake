# Installs the build into a fresh prefix and checks that the installed game reads its own data
# there, and that the desktop entry and its icon are where desktops look for them.
# cmake -DBUILD_DIR=... -DPREFIX=... -P InstallTree.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()

foreach(f bin/hushhouse share/applications/hushhouse.desktop
          share/icons/hicolor/128x128/apps/hushhouse.png share/hushhouse/data/localisation.tsv
          share/hushhouse/data/levels/01.level share/hushhouse/data/fonts/DejaVuSans.ttf
          share/hushhouse/data/fonts/DejaVu-LICENSE share/hushhouse/data/fonts/DejaVuSans.sdf)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

file(STRINGS "${PREFIX}/share/applications/hushhouse.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Exec=hushhouse" "Icon=hushhouse")
  list(FIND entry "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry has no line '${line}'")
  endif()
endforeach()

# A PNG of 128 x 128 pixels: the signature, then the header's width and height.
file(READ "${PREFIX}/share/icons/hicolor/128x128/apps/hushhouse.png" head LIMIT 24 HEX)
if(NOT head MATCHES "^89504e470d0a1a0a0000000d4948445200000080" OR NOT head MATCHES "00000080$")
  message(FATAL_ERROR "the icon is not a 128 x 128 PNG: ${head}")
endif()

# The installed game, run from elsewhere, checks the installed levels.
execute_process(COMMAND "${PREFIX}/bin/hushhouse" --check WORKING_DIRECTORY "${PREFIX}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game's check failed (${rc}):\n${out}${err}")
endif()
# and it is the installed data it reads: a level taken from there is missed, by that path.
file(REMOVE "${PREFIX}/share/hushhouse/data/levels/15.level")
execute_process(COMMAND "${PREFIX}/bin/hushhouse" --check WORKING_DIRECTORY "${PREFIX}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT "${out}${err}" MATCHES "${PREFIX}/share/hushhouse/data/levels")
  message(FATAL_ERROR "the installed game did not read its installed levels (${rc}):\n${out}${err}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
