#!/usr/bin/env python3
"""Writes payloads/patch/webradiogenres.xml.in, the genre list that the web-radio
installer puts on the appliance. Edit the tables here, run it, commit both."""
import pathlib

STAMP = "15.12.2026"
ENTRIES = 249

# name, keywords (already XML-escaped, blank-separated query fragments)
PORTAL = [("any", "&amp;search=any&amp;br=24"), ("any", "&amp;search=any&amp;br=32"),
          ("Any", "&amp;search=any&amp;br=56"), ("Any", "&amp;search=any&amp;br=64"),
          ("Any", "&amp;search=any&amp;br=96"), ("Any", "&amp;search=any&amp;br=128"),
          ("Any", "&amp;search=any&amp;br=192"), ("Any", "&amp;search=any&amp;br=256"),
          ("Any", "&amp;search=any&amp;br=320")]

STATION = ["radio", "fm", "webradio", "college", "university", "community", "public",
           "hitradio", "classicradio", "jazzradio", "lounge", "chillout", "smoothjazz",
           "oldies", "nachrichten", "news", "talk", "sport", "traffic", "weather", "church"]

INTERPRET = ["Abacus", "ABBA", "Bach", "Beethoven", "Beatles", "Bowie", "Brahms", "Chopin",
             "Coltrane", "Davis", "Debussy", "Dylan", "Ellington", "Elvis", "Haydn", "Hendrix",
             "Jackson", "Kraftwerk", "Madonna", "Marley", "Mozart", "Queen", "Santana",
             "Schubert", "Sinatra", "Springsteen", "Strauss", "Vivaldi", "Wagner", "Zappa"]

INSTRUMENT = ["Accordion", "Bagpipes", "Banjo", "Cello", "Drums", "Flute", "Guitar", "Harp",
              "Harmonica", "Organ", "Piano", "Saxophone", "Sitar", "Trumpet", "Violin"]

GENRE = """A Cappella|Acid House|Acid Jazz|Acoustic|Adult Contemporary|Afrobeat|Alternative|Ambient
Americana|Anime|Arabic|Avantgarde|Bachata|Ballads|Baroque|Bebop|Big Band|Bluegrass|Blues
Bollywood|Bossa Nova|Breakbeat|Britpop|Cabaret|Cajun|Calypso|Celtic|Chamber Music
Chanson fran&#231;aise|Chart Hits|Children|Chill|Choral|Christian|Christmas|Classic Rock
Classical|Club|Comedy|Contemporary|Country|Cumbia|Dance|Dancehall|Darkwave|Deep House|Disco
Dixieland|Doo Wop|Downtempo|Drum and Bass|Dub|Dubstep|Early Music|Easy Listening|EBM
Electro|Electronic|Emo|Ethnic|Eurodance|Experimental|Fado|Film Scores|Flamenco|Folk
Folk Rock|Freestyle|Funk|Fusion|Gabber|Garage|Glam Rock|Goa|Gospel|Gothic|Grunge|Hard Rock
Hardcore|Hardstyle|Heavy Metal|Hip Hop|Hits|House|Indie|Indie Pop|Industrial|Instrumental
Irish|Italo Disco|J-Pop|Jazz|Jungle|K-Pop|Klezmer|Latin|Latin Jazz|Lieder|Lounge|Mambo
Mariachi|Marschmusik|Medieval|Merengue|Metal|Minimal|Motown|Musical|Nederpop|Neue Deutsche Welle
New Age|New Wave|Noise|Nu Jazz|Oldies|Opera|Operetta|Orchestral|Polka|Pop|Post Rock|Power Metal
Progressive|Progressive Rock|Psychedelic|Psytrance|Punk|R&amp;B|Ragtime|Rap|Reggae|Reggaeton
Religious|Rock|Rock &amp; Roll|Rockabilly|Romantic|Salsa|Samba|Schlager|Shoegaze|Ska|Smooth Jazz
Soul|Soundtracks|Space|Spoken Word|Swing|Symphonic|Synthpop|Tango|Techno|Tejano|Top 40|Trance
Trip Hop|Turkish|UK Garage|Urban|Volksmusik|Waltz|Western Swing|World|Worldbeat|Zydeco|
Eighties|Fifties|Nineties|Seventies|Sixties|Seventies Rock|Eighties Pop|Nineties Dance
Acid Rock|Afro Cuban|Alpine|Andean|Balkan|Beach|Berlin School|Big Beat|Boogie Woogie
Brazilian|Celtic Rock|Chicago Blues|Cool Jazz|Crossover|Delta Blues|Electro Swing|Free Jazz
Fr&#252;hlingsmelodien|Goa Trance|Hard Bop|Highlife|Indian Classical|Jam Band|Krautrock
Lo-Fi|Math Rock|Modern Classical|Nu Metal|Outlaw Country|Piano Bar|Rai|Rebetiko|Soca
Southern Rock|Stoner Rock|Surf|Thrash Metal|Vocal Jazz|Yacht Rock"""


def term(name):
    """The search term for a name: lower case, ASCII, blanks as "+"."""
    for ref, plain in (("&#231;", "c"), ("&#252;", "ue"), ("&amp;", "n")):
        name = name.replace(ref, plain)
    return name.lower().replace(" ", "+")


def main():
    genres = [g.strip() for line in GENRE.splitlines() for g in line.split("|") if g.strip()]
    rows = [(f"--- {STAMP} ---", "&amp;search=hifidelio")]
    rows.append(("--- Portal ---", "&amp;search=portal"))
    rows += PORTAL
    rows.append(("--- Station ---", "&amp;search=station"))
    rows += [(s.capitalize(), f"&amp;search={s}") for s in STATION]
    rows.append(("--- Interpret ---", "&amp;search=interpret"))
    rows += [(n, f"&amp;search={term(n)}") for n in INTERPRET]
    rows.append(("--- Instrument ---", "&amp;search=instrument"))
    rows += [(n, f"&amp;search={term(n)} {term(n)}&amp;genre={term(n)}") for n in INSTRUMENT]
    rows.append(("--- Genre ---", "&amp;search=genre"))
    # The appliance's list holds 249 entries; the rest of the table waits its turn.
    for g in genres[:ENTRIES - len(rows)]:
        t = term(g)
        rows.append((g, f"{t}&amp;genre={t}" if "&#" not in g else f"&amp;search={t}"))
    out = ['<GENRES type="webradio">',
           '<!-- <YELLOWPAGES url="http://127.0.0.1/cgi-bin/shoutduck.cgi?"/> -->',
           '<!-- <YELLOWPAGES url="http://@VELMORA_SHOUTDUCK_HOST@/sbin/newxml.phtml?"/> -->',
           '<YELLOWPAGES url="http://@VELMORA_SHOUTDUCK_HOST@/legacy/genrelist?k=@VELMORA_SHOUTDUCK_DEV_ID@&amp;mt=mpeg&amp;"/>']
    out += [f'\t<ENTRY name="{n}" keywords="{k}"/>' for n, k in rows]
    out.append("</GENRES>")
    out.append("<!--")
    out.append("Genre list of the Velmora web-radio installer, " + STAMP + ".")
    out.append("Each entry: the name shown on the Hifidelio and the search terms sent to the directory.")
    out.append("Older list, kept for reference:")
    out.append('\t<ENTRY name="Pop" keywords="pop&amp;genre=pop"/>')
    out.append("-->")
    target = pathlib.Path(__file__).resolve().parent.parent / "patch" / "webradiogenres.xml.in"
    target.write_bytes(("\n".join(out) + "\n").encode("latin-1"))
    print(f"{len(rows)} entries")


if __name__ == "__main__":
    main()
