#!/bin/bash
# Music rescue: copies music, import and recording folders, databases and the
# network settings from an old disk mounted under /usb/mnt onto this appliance.
# Every section looks at all partitions, so several may contribute.
echo Die Dateien werden ausführbar gemacht.
chmod 755 /audio/import/rsync && echo Die Datei wird dem Admin zugeordnet.
chown root:root /audio/import/rsync && cd /audio/import && cp -a /audio/import/rsync /audio/import/test && rm /audio/import/test && ls -l && echo Die Musik wird nun gerettet.
for P in USB USB1 USB2 USB3 USB4 USB5; do
  if [ -d /usb/mnt/$P/music ]; then
    echo Die Musik liegt auf Partition $P
    ./rsync -r -v --update --progress --stats /usb/mnt/$P/music/* /audio/music && echo
  else
    echo Die Musik liegt nicht auf Partition $P
  fi
done
echo Der Importordner wird nun gerettet.
for P in USB USB1 USB2 USB3 USB4 USB5; do
  if [ -d /usb/mnt/$P/import ]; then
    echo Der Importordner liegt auf Partition $P
    ./rsync -r -v --update --progress --stats /usb/mnt/$P/import/* /audio/import && echo
  else
    echo Der Importordner liegt nicht auf Partition $P
  fi
done
echo Der Aufnahmeordner wird nun gerettet.
for P in USB USB1 USB2 USB3 USB4 USB5; do
  if [ -d /usb/mnt/$P/record ]; then
    echo Der Aufnahmeordner liegt auf Partition $P
    ./rsync -r -v --update --progress --stats /usb/mnt/$P/record/* /audio/record && echo
  else
    echo Der Aufnahmeordner liegt nicht auf Partition $P
  fi
done
echo Die Datenbanken werden nun gerettet.
for P in USB USB1 USB2 USB3 USB4 USB5; do
  if [ -d /usb/mnt/$P/db ]; then
    echo Der Datenbankordner liegt auf der Partition $P
    cp -a /usb/mnt/$P/db/* /data/db/ && echo
  else
    echo Der Datenbankordner liegt nicht auf der Partition $P
  fi
done
echo Die Netzwerkeinstellungen werden nun gerettet.
for P in USB USB1 USB2 USB3 USB4 USB5; do
  if [ -d /usb/mnt/$P/etc/sysconfig ]; then
    echo Die Netzwerkeinstellungen liegen auf der Partition $P
    cp -a /usb/mnt/$P/etc/sysconfig/network.config /etc/sysconfig/network.config && echo
  else
    echo Die Netzwerkeinstellungen liegen nicht auf der Partition $P
  fi
done
echo Nun sollte der Hifidelio wieder auf dem alten Stand sein.
echo Nun bitte erneut die Bibliothek und den Musikordner prüfen.
echo Beides sollte fehlerfrei sein !!!
echo Have a nice day
echo Viel Freude mit der geretteten Musik
echo Ups, ich muß ja noch aufräumen.
rm /audio/import/rsync && rm /audio/import/rebuild.sh && echo BYe
echo Datenrettung abgeschlossen
