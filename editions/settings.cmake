# The two build settings, checked by the assembly's rules when the build is configured, so that a value
# the assembly would refuse stops the build before anything is made:
#   FALLBACK_BASE   https://HOST/ or https://HOST:PORT/ (host a-z, 0-9, "-" and "."), at most 304 bytes
#   CONTACT         a plain e-mail address
# Also runs alone: cmake "-DFALLBACK_BASE='URL'" "-DCONTACT='ADDR'" -P settings.cmake (cmake takes a -D
# value in single quotes whole).
function(wavorn_check_settings)
  string(LENGTH "${FALLBACK_BASE}" length)
  set(base_ok FALSE)
  if(length LESS_EQUAL 304 AND "${FALLBACK_BASE}" MATCHES "^https://([a-z0-9.-]+)(:([0-9]+))?/$")
    set(host "${CMAKE_MATCH_1}")
    set(port "${CMAKE_MATCH_3}")
    string(LENGTH "${port}" port_length)
    if("${host}" MATCHES "^[a-z0-9]([a-z0-9.-]*[a-z0-9])?$" AND NOT "${host}" MATCHES "\\.\\."
       AND (port_length EQUAL 0 OR (port_length LESS_EQUAL 5 AND "${port}" GREATER 0 AND "${port}" LESS_EQUAL 65535)))
      set(base_ok TRUE)
    endif()
  endif()
  if(NOT base_ok)
    message(FATAL_ERROR "FALLBACK_BASE \"${FALLBACK_BASE}\": the fallback base address must be https://HOST/ or "
      "https://HOST:PORT/ (host a-z, 0-9, \"-\" and \".\"), at most 304 bytes")
  endif()

  string(LENGTH "${CONTACT}" length)
  if(length GREATER 254 OR NOT "${CONTACT}" MATCHES "^[A-Za-z0-9._%+-]+@[A-Za-z0-9._%+-]+$")
    message(FATAL_ERROR "CONTACT \"${CONTACT}\": the contact address must be a plain e-mail address")
  endif()
endfunction()
wavorn_check_settings()
