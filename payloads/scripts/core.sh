echo 1 var
find /var -name 'core.*' -type f -print
echo 2 usr
find /usr -name 'core.*' -type f -print
echo 3 usb
find /usb -name 'core.*' -type f -print
echo 4 tmp
find /tmp -name 'core.*' -type f -print
echo 5 sbin
find /sbin -name 'core.*' -type f -print
echo 6 root
find /root -name 'core.*' -type f -print
echo 7 proc
find /proc -name 'core.*' -type f -print
echo 8 opt
find /opt -name 'core.*' -type f -print
echo 9 mnt2
find /mnt2 -name 'core.*' -type f -print
echo 10 mnt
find /mnt -name 'core.*' -type f -print
echo 11 lib
find /lib -name 'core.*' -type f -print
echo 12 home
find /home -name 'core.*' -type f -print
echo 13 freedb
find /freedb -name 'core*' -type f -print
echo 14 etc
find /etc -name 'core*' -type f -print
echo 15 dev
find /dev -name 'core*' -type f -print
echo 16 bin
find /bin -name 'core*' -type f -print



