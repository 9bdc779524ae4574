# The font the examples and the tests draw TrueType text with: DejaVu Sans,
# from Debian's fonts-dejavu-core (scripts/deps.sh installs it). Its licence
# (Bitstream Vera's, with DejaVu's changes in the public domain) lets it be
# copied and passed on with a program, as the pages do; it is copied into
# the build tree, never into the repository.
#
# mousesketch_font_data(<var>) copies it to data/fonts/DejaVuSans.ttf below
# the current binary folder and sets <var> to that file, for
# mousesketch_add_sketch(... DATA ${<var>}): it lands in the sketch's data
# folder, where the sketch opens "fonts/DejaVuSans.ttf" from any working
# folder (ofToDataPath), natively and in its page.
set(MOUSESKETCH_FONT_FILE /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH
    "DejaVu Sans, the font of the examples and the tests (Debian's fonts-dejavu-core)")
if(NOT EXISTS "${MOUSESKETCH_FONT_FILE}")
  message(FATAL_ERROR "The examples and the tests need DejaVu Sans at ${MOUSESKETCH_FONT_FILE}: "
                      "apt-get install fonts-dejavu-core (or scripts/deps.sh), or set MOUSESKETCH_FONT_FILE")
endif()

function(mousesketch_font_data var)
  set(copy "${CMAKE_CURRENT_BINARY_DIR}/data/fonts/DejaVuSans.ttf")
  configure_file("${MOUSESKETCH_FONT_FILE}" "${copy}" COPYONLY)
  set(${var} "${copy}" PARENT_SCOPE)
endfunction()
