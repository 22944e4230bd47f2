# Build-time settings. Every value here can be changed with -D on the cmake
# command line; the program never carries them as literals in its code.

set(VELMORA_DEFAULT_TELNET_PASSWORD "hifidelio" CACHE STRING "Telnet password used when the settings file has none")

# Report mail (Alt+P). A file "VelmoraMail.ini" next to the program overrides these.
set(VELMORA_MAIL_SERVER "127.0.0.1" CACHE STRING "Report mail: SMTP server")
set(VELMORA_MAIL_PORT "2525" CACHE STRING "Report mail: SMTP port")
set(VELMORA_MAIL_USER "report" CACHE STRING "Report mail: account name")
set(VELMORA_MAIL_PASSWORD "" CACHE STRING "Report mail: account password")
set(VELMORA_MAIL_SENDER "velmora@localhost" CACHE STRING "Report mail: sender address")
set(VELMORA_MAIL_RECIPIENT "service@localhost" CACHE STRING "Report mail: recipient address")

# About window.
set(VELMORA_AUTHOR_NAME "the Velmora developers" CACHE STRING "About window: author")
set(VELMORA_AUTHOR_MAIL "velmora@example.org" CACHE STRING "About window: contact address")
set(VELMORA_AUTHOR_WEB "https://velmora.example.org" CACHE STRING "About window: web address")
set(VELMORA_DONATION_LINE "PayPal > velmora@example.org" CACHE STRING "About window: donation line")

# Directory-host references of the pizarro patch: "//" + 17-character old host, "//" + 16-character new host.
set(VELMORA_PIZARRO_OLD_HOST "//oldyp.example.com" CACHE STRING "Old directory host reference (19 characters; placeholder)")
set(VELMORA_PIZARRO_NEW_HOST "//newyp.example.tv" CACHE STRING "New directory host reference (18 characters; placeholder)")

string(LENGTH "${VELMORA_PIZARRO_OLD_HOST}" _old_len)
string(LENGTH "${VELMORA_PIZARRO_NEW_HOST}" _new_len)
if(NOT _old_len EQUAL 19 OR NOT _new_len EQUAL 18)
  message(FATAL_ERROR "VELMORA_PIZARRO_OLD_HOST must have 19 characters and VELMORA_PIZARRO_NEW_HOST 18")
endif()

# Web-radio CGI program (shoutduck.cgi) and genre list: the directory's host,
# the member-station suffix it appends to station names, and the device key.
# The key is a placeholder: set your own with -D; the DEV_ID editor changes it
# on the appliance.
set(VELMORA_SHOUTDUCK_HOST "newyp.example.tv" CACHE STRING "Web-radio directory host (genre-list endpoint)")
set(VELMORA_SHOUTDUCK_SUFFIX " - a newyp.example.tv member station" CACHE STRING "Member-station suffix removed from station names")
set(VELMORA_SHOUTDUCK_DEV_ID "0000000000000000" CACHE STRING "DEV_ID key in shoutduck.cgi: 16 letters and digits")

# They end up inside a Perl program and an XML attribute: keep them plain.
if(NOT VELMORA_SHOUTDUCK_HOST MATCHES "^[A-Za-z0-9.-]+(:[0-9]+)?$")
  message(FATAL_ERROR "VELMORA_SHOUTDUCK_HOST must be a plain host name (letters, digits, dots, dashes, optional :port)")
endif()
if(NOT VELMORA_SHOUTDUCK_SUFFIX MATCHES "^ - a [A-Za-z0-9. -]+ member station$")
  message(FATAL_ERROR "VELMORA_SHOUTDUCK_SUFFIX must read \" - a <domain> member station\"")
endif()
string(LENGTH "${VELMORA_SHOUTDUCK_DEV_ID}" _dev_id_len)
if(NOT _dev_id_len EQUAL 16 OR NOT VELMORA_SHOUTDUCK_DEV_ID MATCHES "^[A-Za-z0-9]+$")
  message(FATAL_ERROR "VELMORA_SHOUTDUCK_DEV_ID must be 16 letters and digits")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_config.h.in ${CMAKE_BINARY_DIR}/generated/build_config.h @ONLY)
