# Renders a manual page as a plain text that Windows' Notepad shows as it is:
# UTF-8 with a byte order mark, so that the Italian page's accented letters
# are read as UTF-8 on every Windows, and CR LF line ends.
#
# usage: cmake -Dgroff=GROFF -Dpage=PAGE -Dtext=TEXT -P render-manual.cmake
#
# The page is read as UTF-8, whatever the locale, and rendered for the
# terminal without bold, underline or any other overstriking, and without
# hyphenation, whose English rules would cut Italian words wrongly. Its
# register W set to 1 makes it the manual for Windows, in which what only a
# POSIX system has gives way to Windows' own forms.
execute_process(COMMAND "${groff}" -Kutf8 -man -Tutf8 -rHY=0 -rW1 -P-cbou "${page}"
                OUTPUT_VARIABLE rendered RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "groff could not render ${page}")
endif()
string(REPLACE "\n" "\r\n" rendered "${rendered}")
string(ASCII 239 187 191 byte_order_mark)
file(WRITE "${text}" "${byte_order_mark}${rendered}")
