#!/bin/bash
# Web-radio installer: puts the components unpacked from patch.tgz in place.
# Each step chains its commands, so a failing one skips the rest of that step.
cd /audio/import
echo "<<<<<<<<<<<<<<<<<<<< 8 Steps bis zum Ziel >>>>>>>>>>>>>>>>>>>>"
echo "Ist gzip vorhanden ?"
if [ -f /bin/gzip ]; then
  echo "gzip ist schon installiert."
else
  echo "gzip wird installiert"
  cp /audio/import/gzip /bin/ && chmod 755 /bin/gzip && chown root:root /bin/gzip && echo "gzip ist nun installiert."
fi
echo "<<<<<<<<<<<<<<<<<<<< 7 Steps bis zum Ziel >>>>>>>>>>>>>>>>>>>>"
echo "Ist das Archiv vorhanden ?"
if [ -f /audio/import/patch.tgz ]; then
  echo "Das Archiv patch.tgz wird nun entpackt"
  tar -xzvf /audio/import/patch.tgz
else
  echo "Das patch Archiv fehlt leider."
  echo "Die Installation muﬂ hier abgebrochen werden."
  exit 1
fi
echo "<<<<<<<<<<<<<<<<<<<< 6 Steps bis zum Ziel >>>>>>>>>>>>>>>>>>>>"
echo "Ist Perl installiert?"
if [ -f /usr/local/bin/perl ]; then
  echo "Perl ist installiert weiter geht es mit Wget"
else
  echo "Perl muﬂ installiert werden."
  cp -a /audio/import/perl /usr/local/bin/perl && chmod 755 /usr/local/bin/perl && chown root:root /usr/local/bin/perl && echo "Perl ist nun installiert."
fi
echo "<<<<<<<<<<<<<<<<<<<< 5 Steps bis zum Ziel >>>>>>>>>>>>>>>>>>>>"
echo "Ist Wget installiert?"
if [ -f /opt/wget/bin/wget ]; then
  echo "Wget ist installiert weiter geht es mit libssl.so.2"
else
  echo "Wget muﬂ installiert werden."
  cp -a /audio/import/wget /opt/wget && chmod 755 /opt/wget/bin/wget && chown root:root /opt/wget/bin/wget && echo "Wget ist nun installiert."
fi
echo "<<<<<<<<<<<<<<<<<<<< 4 Steps bis zum Ziel >>>>>>>>>>>>>>>>>>>>"
echo "Ist libssl.so.2 installiert?"
if [ -f /usr/lib/libssl.so.2 ]; then
  echo "libssl.so.2 ist installiert weiter geht es mit libcrypto.so.2"
else
  echo "libssl.so.2 muﬂ installiert werden."
  cp -a /audio/import/libssl* /usr/lib/ && chmod 755 /usr/lib/libssl* && chown root:root /usr/lib/libssl* && echo "libssl.so.2 ist nun installiert."
fi
echo "<<<<<<<<<<<<<<<<<<<< 3 Steps bis zum Ziel >>>>>>>>>>>>>>>>>>>>"
echo "Ist libcrypto.so.2 installiert?"
if [ -f /usr/lib/libcrypto.so.2 ]; then
  echo "libcrypto.so.2 ist installiert weiter geht es mit gzip."
else
  echo "libcrypto.so.2 muﬂ installiert werden."
  cp -a /audio/import/libcrypto* /usr/lib/ && chmod 755 /usr/lib/libcrypto* && chown root:root /usr/lib/libcrypto* && echo "libcrypto.so.2 ist nun installiert."
fi
echo "<<<<<<<<<<<<<<<<<<<< 2 Steps bis zum Ziel >>>>>>>>>>>>>>>>>>>>"
/etc/init.d/fidelio stop
echo "Ist der Shoutcastpatch schon installiert?"
if [ -f /opt/Fidelio/httpd/cgi-bin/shoutduck.cgi ]; then
  echo "Der Shoutcast patch ist schon installiert."
  cp /audio/import/shoutduck.cgi /opt/Fidelio/httpd/cgi-bin/shoutduck.cgi && chmod 755 /opt/Fidelio/httpd/cgi-bin/shoutduck.cgi && chown root:root /opt/Fidelio/httpd/cgi-bin/shoutduck.cgi && echo "Der Shoutcastpatch wurde erneuert."
else
  cp /audio/import/shoutduck.cgi /opt/Fidelio/httpd/cgi-bin/shoutduck.cgi && chmod 755 /opt/Fidelio/httpd/cgi-bin/shoutduck.cgi && chown root:root /opt/Fidelio/httpd/cgi-bin/shoutduck.cgi && echo "Der Shoutcastpatch ist nun installiert."
fi
echo "<<<<<<<<<<<<<<<<<<<< 1 Steps bis zum Ziel >>>>>>>>>>>>>>>>>>>>"
echo "Die Webradio Genres werden nun ¸berschrieben."
cp /audio/import/webradiogenres.xml /opt/XMLs/webradiogenres.xml && chmod 644 /opt/XMLs/webradiogenres.xml && chown root:root /opt/XMLs/webradiogenres.xml && echo "Die Genres sind nun ersetzt."
echo "der Hifidelio wird nun wieder gestartet"
/etc/init.d/fidelio start
echo "<<<<<<<<<<<<<<<<<<<< 0 Steps bis zum Ziel >>>>>>>>>>>>>>>>>>>>"
echo "<<<<<< Der Patch sollte nun erfolgreich ausgef¸hrt sein >>>>>>"
echo "<<<<<<<<<<<<<<<< Nur noch ein wenig aufr‰umen >>>>>>>>>>>>>>>>"
rm /audio/import/gzip
rm /audio/import/libcrypto*
rm /audio/import/libssl*
rm /audio/import/perl
rm -r /audio/import/wget
rm /audio/import/patch.tgz
rm /audio/import/webradiogenres.xml
rm /audio/import/shoutduck.cgi