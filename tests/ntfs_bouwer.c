/*
 * ntfs_bouwer: plants files in an NTFS image made by mkntfs and deletes some of them the way
 * Windows does, so the image holds really deleted files for the scanners' tests. Works on the
 * image file through libntfs-3g: no root, no FUSE.
 *
 *   ntfs_bouwer IMAGE [SCRIPT|-] [-m MANIFEST]
 *
 * The script (a file, or standard input) has one command per line; words are split on spaces,
 * "double quotes" keep spaces, # starts a comment. Paths inside the volume use "/" and start at
 * the root ("/docs/oud/brief.txt"). Sizes are bytes; ZAAD is a number choosing the pattern.
 *
 *   map PAD                        make a folder (and missing parents)
 *   schrijf PAD patroon N ZAAD     file of N bytes of a deterministic letter pattern
 *   schrijf PAD herhaal N TEKST    file of N bytes repeating TEKST (compresses well)
 *   schrijf PAD bestand HOSTPAD    file with the bytes of a host file
 *   compact PAD patroon|herhaal|bestand ...   as schrijf, stored NTFS-compressed
 *   ijl PAD GROOTTE [OFFSET N ZAAD]...        sparse file of GROOTTE bytes: only the given pieces
 *                                  hold pattern data, the rest is holes
 *   dosnaam PAD KORT               give the file an 8.3 DOS name beside its long name
 *   tijd PAD UNIXSECONDEN          set the file's creation/modification/access times
 *   nullen PAD                     overwrite the file's data with zeros in place (before a wis)
 *   wis PAD                        delete a file or an empty folder like Windows: the index entry
 *                                  goes, the record keeps its attributes, its in-use flag is
 *                                  cleared and its sequence number goes up by one, its clusters
 *                                  and record are freed in the bitmaps
 *   wisboom PAD                    delete a folder with everything below it, children first
 *   dunnen MAP                     delete (wis) every other live file below MAP, in the order of
 *                                  their first cluster: isolated holes for a fragmented file
 *   hernoem PAD NIEUWPAD           rename or move
 *   record_bij GEWIST              the next new record reuses the record of the deleted GEWIST
 *   cluster_bij GEWIST...          the next file written puts its data only into the clusters of
 *                                  the deleted GEWIST files (a path also names every deleted file
 *                                  below it); other deleted files keep their clusters until the
 *                                  end, so without cluster_bij no deleted data is overwritten
 *   recordwis GEWIST               zero the file records (base and extensions) of the deleted
 *                                  GEWIST in the image: only carving can find its data then
 *
 * The manifest (default IMAGE.manifest) is TSV with a header line, one line per planted file:
 *   map naam grootte sha256 gewist staat intact opm echt record plek gewijzigd kenmerken
 * map: folder as the quick scan rebuilds it ("\", "\docs\oud", "\[verloren map]\c" when an
 * ancestor's record was reused); naam: the long name; sha256: of the original bytes; gewist: 1
 * or 0; staat/intact/opm: the quick scan's judgement from the final bitmap and first cluster
 * (goed, deels, overschreven, onbekend; "-" when the file's record no longer describes it, i.e.
 * reused or wiped); echt: "ja" when the bytes its runs point at still hash to sha256 (a restore
 * gives the original), "nee" when not (a Goed file whose clusters a later, since deleted, file
 * overwrote is "nee"), "-" for compressed data or a lost record; record: file record number; plek: byte offset in the volume of the first
 * present cluster, or "-"; gewijzigd: modification time in Unix seconds; kenmerken:
 * comma-separated (resident, stukken=N, attrlijst, ijl, gecomprimeerd, nullen, dosnaam=KORT,
 * dos_eerst when the DOS name is the record's first name, recordgewist, hergebruikt, leeg). The signature check of the content (a .jpg whose first bytes
 * are not JPEG) is not judged here: give typed extensions real content.
 */
#include <errno.h>
#include <fcntl.h>
#include <inttypes.h>
#include <locale.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include <ntfs-3g/types.h>
#include <ntfs-3g/attrib.h>
#include <ntfs-3g/bitmap.h>
#include <ntfs-3g/device.h>
#include <ntfs-3g/dir.h>
#include <ntfs-3g/inode.h>
#include <ntfs-3g/layout.h>
#include <ntfs-3g/mft.h>
#include <ntfs-3g/security.h>
#include <ntfs-3g/unistr.h>
#include <ntfs-3g/volume.h>
#include <openssl/evp.h>

#define MAX_WOORDEN 1024
#define MAX_UITBREIDINGEN 64

typedef struct {
    int64_t lcn; /* -1: hole */
    int64_t aantal;
} Run;

typedef struct {
    char *pad; /* "/docs/oud/brief.txt" while live; kept after deletion */
    int is_map;
    int ouder; /* index of the parent folder entry, -1 for the root */
    int64_t grootte;
    char sha[65];
    int gewist;
    uint64_t record;
    uint16_t seq; /* sequence number now (after wis: the raised one) */
    uint64_t uitbreidingen[MAX_UITBREIDINGEN];
    int n_uitbreidingen;
    Run *runs;
    int n_runs;
    int resident, gecomprimeerd, ijl, nullen, recordgewist, attrlijst;
    int voorbehouden;  /* its records are kept marked in the record bitmap (see wis_een) */
    int clusters_vast; /* its clusters are kept marked in the cluster bitmap (see wis_een) */
    int64_t gewijzigd;
    char dosnaam[16];
} Item;

static ntfs_volume *vol;
static Item *items;
static int n_items;
static int regelnr;

static void fataal(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    fprintf(stderr, "ntfs_bouwer: regel %d: ", regelnr);
    vfprintf(stderr, fmt, ap);
    fputc('\n', stderr);
    va_end(ap);
    exit(1);
}

static char *kopie(const char *s) {
    char *k = strdup(s);
    if (!k) fataal("geen geheugen");
    return k;
}

/* ---- content ---- */

static uint64_t splitmix(uint64_t *s) {
    uint64_t z = (*s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

/* Letters with a newline every 64 bytes: never all zeros, no known file signature. */
static void patroon(uint8_t *buf, int64_t n, uint64_t zaad) {
    uint64_t s = zaad * 0x100000001B3ull + 1;
    for (int64_t i = 0; i < n; i++) buf[i] = (i % 64 == 63) ? '\n' : (uint8_t)('a' + splitmix(&s) % 26);
}

static void sha256_van(const uint8_t *data, size_t n, char uit[65]) {
    unsigned char md[32];
    unsigned int len = 0;
    EVP_Digest(data, n, md, &len, EVP_sha256(), NULL);
    for (int i = 0; i < 32; i++) sprintf(uit + 2 * i, "%02x", md[i]);
    uit[64] = 0;
}

/* Builds the bytes of "patroon N ZAAD", "herhaal N TEKST" or "bestand HOSTPAD". */
static uint8_t *inhoud(char **w, int n, int64_t *lengte) {
    if (n >= 3 && strcmp(w[0], "patroon") == 0) {
        int64_t len = strtoll(w[1], NULL, 10);
        if (len < 0) fataal("negatieve grootte");
        uint8_t *b = malloc(len ? len : 1);
        if (!b) fataal("geen geheugen");
        patroon(b, len, strtoull(w[2], NULL, 10));
        *lengte = len;
        return b;
    }
    if (n >= 3 && strcmp(w[0], "herhaal") == 0) {
        int64_t len = strtoll(w[1], NULL, 10);
        size_t t = strlen(w[2]);
        if (len < 0 || t == 0) fataal("herhaal: grootte en tekst nodig");
        uint8_t *b = malloc(len ? len : 1);
        if (!b) fataal("geen geheugen");
        for (int64_t i = 0; i < len; i++) b[i] = (uint8_t)w[2][i % t];
        *lengte = len;
        return b;
    }
    if (n >= 2 && strcmp(w[0], "bestand") == 0) {
        FILE *f = fopen(w[1], "rb");
        if (!f) fataal("kan %s niet openen: %s", w[1], strerror(errno));
        fseek(f, 0, SEEK_END);
        long len = ftell(f);
        fseek(f, 0, SEEK_SET);
        uint8_t *b = malloc(len ? len : 1);
        if (!b || fread(b, 1, len, f) != (size_t)len) fataal("kan %s niet lezen", w[1]);
        fclose(f);
        *lengte = len;
        return b;
    }
    fataal("inhoud: patroon N ZAAD, herhaal N TEKST of bestand HOSTPAD verwacht");
    return NULL;
}

/* ---- volume helpers ---- */

/* Items by (path, deleted), newest first: a hash table with chains through the items, so a
   script of 100,000 files stays fast. */
#define EMMERS (1 << 18)
static int emmer[EMMERS];
static int *volgende; /* next item in the same bucket, per item */
static int capaciteit;

static unsigned emmer_van(const char *pad, int gewist) {
    uint64_t h = 1469598103934665603ull ^ (uint64_t)gewist;
    for (const unsigned char *p = (const unsigned char *)pad; *p; p++) h = (h ^ *p) * 1099511628211ull;
    return (unsigned)(h % EMMERS);
}

static void index_zet(int i) {
    unsigned e = emmer_van(items[i].pad, items[i].gewist);
    volgende[i] = emmer[e] - 1;
    emmer[e] = i + 1; /* 0 means empty */
}

static void index_weg(int i) {
    unsigned e = emmer_van(items[i].pad, items[i].gewist);
    if (emmer[e] - 1 == i) {
        emmer[e] = volgende[i] + 1;
        return;
    }
    for (int j = emmer[e] - 1; j >= 0; j = volgende[j])
        if (volgende[j] == i) {
            volgende[j] = volgende[i];
            return;
        }
}

static int zoek_item(const char *pad, int gewist) {
    for (int i = emmer[emmer_van(pad, gewist)] - 1; i >= 0; i = volgende[i])
        if (items[i].gewist == gewist && strcmp(items[i].pad, pad) == 0) return i;
    return -1;
}

static Item *nieuw_item(const char *pad) {
    if (n_items == capaciteit) {
        capaciteit = capaciteit ? capaciteit * 2 : 1024;
        items = realloc(items, capaciteit * sizeof(Item));
        volgende = realloc(volgende, capaciteit * sizeof(int));
        if (!items || !volgende) fataal("geen geheugen");
    }
    Item *it = &items[n_items];
    memset(it, 0, sizeof(*it));
    it->pad = kopie(pad);
    it->ouder = -1;
    index_zet(n_items++);
    return it;
}

static const char *laatste_deel(const char *pad) {
    const char *s = strrchr(pad, '/');
    return s ? s + 1 : pad;
}

static char *ouderpad(const char *pad) {
    char *o = kopie(pad);
    char *s = strrchr(o, '/');
    if (!s) fataal("pad %s begint niet met /", pad);
    if (s == o) s[1] = 0; else *s = 0;
    return o;
}

static ntfs_inode *open_pad(const char *pad) {
    ntfs_inode *ni = ntfs_pathname_to_inode(vol, NULL, pad);
    if (!ni) fataal("%s: niet gevonden: %s", pad, strerror(errno));
    return ni;
}

static int64_t unix_tijd(ntfs_time t) {
    int64_t v = (int64_t)sle64_to_cpu(t);
    return v == 0 ? 0 : v / 10000000 - 11644473600LL;
}

static ntfschar *unicode(const char *naam, int *len) {
    ntfschar *u = NULL;
    *len = ntfs_mbstoucs(naam, &u);
    if (*len <= 0 || *len > 255) fataal("ongeldige naam %s", naam);
    return u;
}

/* Creates PAD (file or folder) and registers it; returns the open inode. */
static ntfs_inode *maak(const char *pad, mode_t soort, Item **uit) {
    char *o = ouderpad(pad);
    ntfs_inode *dir = open_pad(o);
    int len;
    ntfschar *u = unicode(laatste_deel(pad), &len);
    ntfs_inode *ni = ntfs_create(dir, const_cpu_to_le32(0), u, (u8)len, soort);
    if (!ni) fataal("%s: aanmaken mislukt: %s", pad, strerror(errno));
    free(u);
    Item *it = nieuw_item(pad);
    it->is_map = S_ISDIR(soort);
    it->ouder = strcmp(o, "/") == 0 ? -1 : zoek_item(o, 0);
    it->record = ni->mft_no;
    it->seq = le16_to_cpu(ni->mrec->sequence_number);
    free(o);
    ntfs_inode_close(dir);
    *uit = it;
    return ni;
}

static void map_maken(const char *pad) {
    if (strcmp(pad, "/") == 0) return;
    ntfs_inode *bestaand = ntfs_pathname_to_inode(vol, NULL, pad);
    if (bestaand) {
        ntfs_inode_close(bestaand);
        return;
    }
    char *o = ouderpad(pad);
    map_maken(o);
    free(o);
    Item *it;
    ntfs_inode *ni = maak(pad, S_IFDIR, &it);
    ntfs_inode_close(ni);
}

/* ---- steering the cluster allocator ----
   libntfs-3g picks clusters itself. To make a later write reuse the clusters of given deleted
   files, every other free cluster is marked in use for the duration of that one write. */

typedef struct {
    int64_t lcn, aantal;
} Vrij;
static int beperkt; /* set by cluster_bij: the next file's data goes only into released clusters */
static Vrij *geblokt;
static int n_geblokt;
static Vrij *vrijgegeven; /* the clusters cluster_bij released: they stay free for the write */
static int n_vrijgegeven;

static uint8_t *lees_bitmap(s64 *len) {
    *len = vol->lcnbmp_na->data_size;
    uint8_t *bm = malloc(*len ? *len : 1);
    if (!bm || ntfs_attr_pread(vol->lcnbmp_na, 0, *len, bm) != *len) fataal("clusterbitmap niet te lezen");
    return bm;
}

static void blokkeer_vrije_clusters(void) {
    s64 len;
    uint8_t *bm = lees_bitmap(&len);
    for (int k = 0; k < n_vrijgegeven; k++)
        for (int64_t c = vrijgegeven[k].lcn; c < vrijgegeven[k].lcn + vrijgegeven[k].aantal; c++)
            if (c / 8 < len) bm[c / 8] |= (uint8_t)(1u << (c % 8));
    n_vrijgegeven = 0;
    n_geblokt = 0;
    for (int64_t c = 0; c < vol->nr_clusters && c / 8 < len;) {
        if ((bm[c / 8] >> (c % 8)) & 1) {
            c++;
            continue;
        }
        int64_t begin = c;
        while (c < vol->nr_clusters && c / 8 < len && !((bm[c / 8] >> (c % 8)) & 1)) c++;
        geblokt = realloc(geblokt, (n_geblokt + 1) * sizeof(Vrij));
        geblokt[n_geblokt].lcn = begin;
        geblokt[n_geblokt].aantal = c - begin;
        n_geblokt++;
    }
    free(bm);
    for (int k = 0; k < n_geblokt; k++) {
        if (ntfs_bitmap_set_run(vol->lcnbmp_na, geblokt[k].lcn, geblokt[k].aantal)) fataal("clusterbitmap niet bij te werken");
    }
}

static void deblokkeer(void) {
    for (int k = 0; k < n_geblokt; k++)
        if (ntfs_bitmap_clear_run(vol->lcnbmp_na, geblokt[k].lcn, geblokt[k].aantal)) fataal("clusterbitmap niet bij te werken");
    n_geblokt = 0;
}

static void clusters_vrijgeven(Item *it) {
    if (!it->clusters_vast) return;
    for (int k = 0; k < it->n_runs; k++) {
        if (it->runs[k].lcn < 0) continue;
        if (ntfs_bitmap_clear_run(vol->lcnbmp_na, it->runs[k].lcn, it->runs[k].aantal))
            fataal("clusterbitmap niet bij te werken");
        vrijgegeven = realloc(vrijgegeven, (n_vrijgegeven + 1) * sizeof(Vrij));
        vrijgegeven[n_vrijgegeven].lcn = it->runs[k].lcn;
        vrijgegeven[n_vrijgegeven].aantal = it->runs[k].aantal;
        n_vrijgegeven++;
    }
    it->clusters_vast = 0;
}

static void schrijf_data(ntfs_inode *ni, int64_t pos, const uint8_t *b, int64_t n, const char *pad) {
    int was_beperkt = beperkt;
    if (beperkt) {
        /* A file with many runs needs extension records; with every free cluster held back the
           file table cannot grow, so make it grow now by a few spare records. */
        ntfs_inode *reserve[8];
        for (int k = 0; k < 8; k++)
            if (!(reserve[k] = ntfs_mft_record_alloc(vol, NULL))) fataal("%s: geen reserverecords", pad);
        for (int k = 0; k < 8; k++)
            if (ntfs_mft_record_free(vol, reserve[k])) fataal("%s: reserverecord niet vrij te geven", pad);
        blokkeer_vrije_clusters();
    }
    beperkt = 0;
    ntfs_attr *na = ntfs_attr_open(ni, AT_DATA, AT_UNNAMED, 0);
    if (!na) fataal("%s: geen data: %s", pad, strerror(errno));
    int64_t klaar = 0;
    while (klaar < n) {
        /* Within released clusters, one cluster per write: larger writes make libntfs-3g ask
           for more clusters than the data needs. */
        s64 stuk = was_beperkt && n - klaar > (s64)vol->cluster_size ? (s64)vol->cluster_size : n - klaar;
        s64 w = ntfs_attr_pwrite(na, pos + klaar, stuk, b + klaar);
        if (w <= 0)
            fataal("%s: schrijven bij byte %lld mislukt: %s%s", pad, (long long)(pos + klaar), strerror(errno),
                   was_beperkt ? " (te weinig vrijgegeven clusters: het bestand zelf gebruikt er ook een paar)" : "");
        klaar += w;
    }
    if (na->data_flags & ATTR_COMPRESSION_MASK) ntfs_attr_pclose(na);
    ntfs_attr_close(na);
    if (was_beperkt) deblokkeer();
}

/* With an attribute list, libntfs-3g moves the file name out to an extension record and keeps
   the first data piece in the base record; Windows keeps the names in the base record and moves
   the data out. Rearrange to Windows' layout, through libntfs-3g so the list stays right. */
static void windows_indeling(const char *pad) {
    ntfs_inode *ni = open_pad(pad);
    if (!NInoAttrList(ni)) {
        ntfs_inode_close(ni);
        return;
    }
    ntfs_attr_search_ctx *ctx = ntfs_attr_get_search_ctx(ni, NULL);
    if (!ctx) fataal("%s: geen zoekcontext", pad);
    if (!ntfs_attr_lookup(AT_FILE_NAME, AT_UNNAMED, 0, CASE_SENSITIVE, 0, NULL, 0, ctx) && ctx->ntfs_ino != ni) {
        ntfs_attr_reinit_search_ctx(ctx);
        if (!ntfs_attr_lookup(AT_DATA, AT_UNNAMED, 0, CASE_SENSITIVE, 0, NULL, 0, ctx) && ctx->ntfs_ino == ni)
            if (ntfs_attr_record_move_away(ctx, 0)) fataal("%s: data niet uit het basisrecord te halen: %s", pad, strerror(errno));
        ntfs_attr_reinit_search_ctx(ctx);
        if (ntfs_attr_lookup(AT_FILE_NAME, AT_UNNAMED, 0, CASE_SENSITIVE, 0, NULL, 0, ctx))
            fataal("%s: naam kwijt", pad);
        if (ctx->ntfs_ino != ni && ntfs_attr_record_move_to(ctx, ni))
            fataal("%s: naam niet naar het basisrecord: %s", pad, strerror(errno));
    }
    ntfs_attr_put_search_ctx(ctx);
    ntfs_inode_mark_dirty(ni);
    if (ntfs_inode_close(ni)) fataal("%s: sluiten mislukt: %s", pad, strerror(errno));
}

static void schrijf(char **w, int n, int compact) {
    if (n < 3) fataal("schrijf PAD patroon|herhaal|bestand ...");
    int64_t len;
    uint8_t *b = inhoud(w + 2, n - 2, &len);
    char *o = ouderpad(w[1]);
    map_maken(o);
    if (compact) {
        /* libntfs-3g compresses the data of files made in a folder marked compressed, as
           Windows does, once the volume allows compression. */
        NVolSetCompression(vol);
        ntfs_inode *dir = open_pad(o);
        le32 attr = dir->flags | FILE_ATTR_COMPRESSED;
        if (ntfs_set_ntfs_attrib(dir, (const char *)&attr, sizeof(attr), 0))
            fataal("%s: map niet te comprimeren: %s", o, strerror(errno));
        ntfs_inode_close(dir);
    }
    free(o);
    Item *it;
    ntfs_inode *ni = maak(w[1], S_IFREG, &it);
    if (len) schrijf_data(ni, 0, b, len, w[1]);
    if (compact) {
        ntfs_attr *na = ntfs_attr_open(ni, AT_DATA, AT_UNNAMED, 0);
        if (!na || !(na->data_flags & ATTR_IS_COMPRESSED)) fataal("%s: libntfs-3g schreef het niet gecomprimeerd", w[1]);
        ntfs_attr_close(na);
    }
    it->grootte = len;
    sha256_van(b, len, it->sha);
    free(b);
    if (ntfs_inode_close(ni)) fataal("%s: sluiten mislukt: %s", w[1], strerror(errno));
    windows_indeling(w[1]);
}

static void ijl(char **w, int n) {
    if (n < 3 || (n - 3) % 3) fataal("ijl PAD GROOTTE [OFFSET N ZAAD]...");
    int64_t grootte = strtoll(w[2], NULL, 10);
    uint8_t *alles = calloc(grootte ? grootte : 1, 1);
    if (!alles) fataal("geen geheugen");
    char *o = ouderpad(w[1]);
    map_maken(o);
    free(o);
    Item *it;
    ntfs_inode *ni = maak(w[1], S_IFREG, &it);
    ntfs_attr *na = ntfs_attr_open(ni, AT_DATA, AT_UNNAMED, 0);
    if (!na || ntfs_attr_truncate(na, grootte)) fataal("%s: vergroten mislukt: %s", w[1], strerror(errno));
    ntfs_attr_close(na);
    for (int i = 3; i + 2 < n; i += 3) {
        int64_t off = strtoll(w[i], NULL, 10), len = strtoll(w[i + 1], NULL, 10);
        if (off < 0 || len < 0 || off + len > grootte) fataal("%s: stuk buiten het bestand", w[1]);
        patroon(alles + off, len, strtoull(w[i + 2], NULL, 10));
        schrijf_data(ni, off, alles + off, len, w[1]);
    }
    it->grootte = grootte;
    it->ijl = 1;
    sha256_van(alles, grootte, it->sha);
    free(alles);
    if (ntfs_inode_close(ni)) fataal("%s: sluiten mislukt: %s", w[1], strerror(errno));
}

static void nullen(const char *pad) {
    int i = zoek_item(pad, 0);
    if (i < 0) fataal("%s: geen geplant bestand", pad);
    ntfs_inode *ni = open_pad(pad);
    ntfs_attr *na = ntfs_attr_open(ni, AT_DATA, AT_UNNAMED, 0);
    if (!na) fataal("%s: geen data", pad);
    int64_t n = na->data_size;
    ntfs_attr_close(na);
    uint8_t *z = calloc(n ? n : 1, 1);
    if (!z) fataal("geen geheugen");
    if (n) schrijf_data(ni, 0, z, n, pad);
    free(z);
    items[i].nullen = 1;
    ntfs_inode_close(ni);
}

static void dosnaam(const char *pad, const char *kort) {
    int i = zoek_item(pad, 0);
    if (i < 0) fataal("%s: geen geplant bestand", pad);
    ntfs_inode *ni = open_pad(pad);
    ntfs_inode *dir = ntfs_dir_parent_inode(ni);
    if (!dir) fataal("%s: map niet te openen", pad);
    /* closes both inodes */
    if (ntfs_set_ntfs_dos_name(ni, dir, kort, strlen(kort), 0))
        fataal("%s: DOS-naam %s mislukt: %s", pad, kort, strerror(errno));
    snprintf(items[i].dosnaam, sizeof(items[i].dosnaam), "%s", kort);
}

static void tijd(const char *pad, int64_t unixtijd) {
    ntfs_inode *ni = open_pad(pad);
    ntfs_time t = cpu_to_sle64((unixtijd + 11644473600LL) * 10000000LL);
    ni->creation_time = ni->last_data_change_time = ni->last_mft_change_time = ni->last_access_time = t;
    ntfs_inode_mark_dirty(ni);
    NInoFileNameSetDirty(ni);
    /* A plain close would stamp the current time again; sync first. */
    if (ntfs_inode_sync(ni)) fataal("%s: tijd zetten mislukt: %s", pad, strerror(errno));
    ntfs_inode_close(ni);
}

/* ---- raw records ---- */

static MFT_RECORD *lees_record(uint64_t nr) {
    MFT_RECORD *m = malloc(vol->mft_record_size);
    if (!m) fataal("geen geheugen");
    if (ntfs_mft_records_read(vol, MK_MREF(nr, 0), 1, m)) {
        free(m);
        return NULL;
    }
    return m;
}

static void schrijf_record(uint64_t nr, MFT_RECORD *m) {
    if (ntfs_mft_records_write(vol, MK_MREF(nr, 0), 1, m)) fataal("record %" PRIu64 " schrijven mislukt", nr);
    ntfs_inode_invalidate(vol, MK_MREF(nr, 0));
}

static void bewaar_runs(Item *it, ntfs_inode *ni) {
    ntfs_attr *na = ntfs_attr_open(ni, AT_DATA, AT_UNNAMED, 0);
    if (!na) return;
    if (!NAttrNonResident(na)) {
        it->resident = 1;
        ntfs_attr_close(na);
        return;
    }
    if (ntfs_attr_map_whole_runlist(na)) fataal("%s: runs niet te lezen", it->pad);
    int n = 0;
    for (runlist_element *r = na->rl; r && r->length; r++) n++;
    it->runs = calloc(n ? n : 1, sizeof(Run));
    it->n_runs = 0;
    for (runlist_element *r = na->rl; r && r->length; r++) {
        if (r->lcn < LCN_HOLE) continue;
        it->runs[it->n_runs].lcn = r->lcn;
        it->runs[it->n_runs].aantal = r->length;
        it->n_runs++;
    }
    if (na->data_flags & ATTR_IS_SPARSE) it->ijl = 1;
    if (na->data_flags & ATTR_IS_COMPRESSED) it->gecomprimeerd = 1;
    ntfs_attr_close(na);
}

/* Deletes like Windows: libntfs-3g removes the index entry and frees clusters and record, but
   also drops the file name from the record; the record's old bytes are written back with the
   in-use flag cleared and the sequence number raised, as Windows leaves them. */
static void wis_een(const char *pad) {
    int i = zoek_item(pad, 0);
    if (i < 0) fataal("%s: geen geplant bestand of map", pad);
    Item *it = &items[i];
    ntfs_inode *ni = open_pad(pad);
    if (!it->is_map) bewaar_runs(it, ni);
    it->gewijzigd = unix_tijd(ni->last_data_change_time);
    if (ntfs_inode_attach_all_extents(ni)) fataal("%s: uitbreidingen niet te lezen", pad);
    if (ni->nr_extents > 0) it->attrlijst = 1;
    it->n_uitbreidingen = 0;
    for (int k = 0; k < ni->nr_extents && k < MAX_UITBREIDINGEN; k++)
        it->uitbreidingen[it->n_uitbreidingen++] = ni->extent_nis[k]->mft_no;
    if (NInoAttrList(ni)) it->attrlijst = 1;
    ntfs_inode_close(ni);

    int n_rec = 1 + it->n_uitbreidingen;
    uint64_t nrs[1 + MAX_UITBREIDINGEN];
    MFT_RECORD *oud[1 + MAX_UITBREIDINGEN];
    nrs[0] = it->record;
    for (int k = 0; k < it->n_uitbreidingen; k++) nrs[k + 1] = it->uitbreidingen[k];
    for (int k = 0; k < n_rec; k++)
        if (!(oud[k] = lees_record(nrs[k]))) fataal("%s: record %" PRIu64 " niet te lezen", pad, nrs[k]);

    char *o = ouderpad(pad);
    ntfs_inode *dir = open_pad(o);
    ni = open_pad(pad);
    int len;
    ntfschar *u = unicode(laatste_deel(pad), &len);
    if (ntfs_delete(vol, pad, ni, dir, u, (u8)len)) fataal("%s: wissen mislukt: %s", pad, strerror(errno));
    free(u);
    free(o);

    for (int k = 0; k < n_rec; k++) {
        MFT_RECORD *nu = lees_record(nrs[k]);
        uint16_t oude_seq = le16_to_cpu(oud[k]->sequence_number);
        uint16_t seq = nu ? le16_to_cpu(nu->sequence_number) : 0;
        if (seq == oude_seq || seq == 0) seq = (uint16_t)(oude_seq + 1);
        if (seq == 0) seq = 1;
        free(nu);
        oud[k]->sequence_number = cpu_to_le16(seq);
        oud[k]->flags &= ~MFT_RECORD_IN_USE;
        schrijf_record(nrs[k], oud[k]);
        if (k == 0) it->seq = seq;
        free(oud[k]);
        /* libntfs-3g hands out the lowest free record next, which would overwrite the deleted
           record at once; keep it marked until the end, or until record_bij frees it. */
        if (ntfs_bitmap_set_run(vol->mftbmp_na, (s64)nrs[k], 1)) fataal("%s: recordbitmap niet bij te werken", pad);
    }
    it->voorbehouden = 1;
    /* Likewise its clusters: libntfs-3g would hand them to the next write, so the deleted data
       stays until the end unless cluster_bij gives them to a later file. */
    for (int k = 0; k < it->n_runs; k++)
        if (it->runs[k].lcn >= 0 && ntfs_bitmap_set_run(vol->lcnbmp_na, it->runs[k].lcn, it->runs[k].aantal))
            fataal("%s: clusterbitmap niet bij te werken", pad);
    it->clusters_vast = 1;
    index_weg(i);
    it->gewist = 1;
    index_zet(i);
}

static void record_vrijgeven(Item *it) {
    if (!it->voorbehouden) return;
    if (ntfs_bitmap_clear_run(vol->mftbmp_na, (s64)it->record, 1)) fataal("%s: recordbitmap niet bij te werken", it->pad);
    for (int k = 0; k < it->n_uitbreidingen; k++)
        if (ntfs_bitmap_clear_run(vol->mftbmp_na, (s64)it->uitbreidingen[k], 1)) fataal("recordbitmap niet bij te werken");
    it->voorbehouden = 0;
    vol->mft_data_pos = (s64)it->record;
}

static int wis_kinderen_vul(void *ctx, const ntfschar *name, const int name_len, const int name_type,
                            const s64 pos, const MFT_REF mref, const unsigned dt_type) {
    (void)pos;
    (void)dt_type;
    if (name_type == FILE_NAME_DOS) return 0;
    if (MREF(mref) < FILE_first_user) return 0;
    char *mb = NULL;
    if (ntfs_ucstombs(name, name_len, &mb, 0) < 0) return 0;
    char ***lijst = ctx;
    size_t n = 0;
    while ((*lijst)[n]) n++;
    *lijst = realloc(*lijst, (n + 2) * sizeof(char *));
    (*lijst)[n] = mb;
    (*lijst)[n + 1] = NULL;
    return 0;
}

static void wisboom(const char *pad) {
    ntfs_inode *ni = open_pad(pad);
    int is_map = (ni->mrec->flags & MFT_RECORD_IS_DIRECTORY) != 0;
    if (is_map) {
        char **namen = calloc(1, sizeof(char *));
        s64 pos = 0;
        ntfs_readdir(ni, &pos, &namen, wis_kinderen_vul);
        ntfs_inode_close(ni);
        for (size_t k = 0; namen[k]; k++) {
            if (strcmp(namen[k], ".") && strcmp(namen[k], "..")) {
                char *kind = malloc(strlen(pad) + strlen(namen[k]) + 2);
                sprintf(kind, "%s/%s", pad, namen[k]);
                wisboom(kind);
                free(kind);
            }
            free(namen[k]);
        }
        free(namen);
    } else {
        ntfs_inode_close(ni);
    }
    wis_een(pad);
}

/* Deletes every other live file below MAP in the order of their first cluster, so the freed
   clusters lie between clusters that stay in use: holes for a fragmented file. */
typedef struct {
    int64_t lcn;
    int item;
} Plaats;

static int plaats_volgorde(const void *a, const void *b) {
    int64_t x = ((const Plaats *)a)->lcn, y = ((const Plaats *)b)->lcn;
    return x < y ? -1 : x > y;
}

static void dunnen(const char *map) {
    size_t l = strlen(map);
    Plaats *p = calloc(n_items ? n_items : 1, sizeof(Plaats));
    int n = 0;
    for (int i = 0; i < n_items; i++) {
        Item *it = &items[i];
        if (it->gewist || it->is_map || strncmp(it->pad, map, l) || it->pad[l] != '/') continue;
        ntfs_inode *ni = open_pad(it->pad);
        bewaar_runs(it, ni);
        ntfs_inode_close(ni);
        if (it->n_runs == 0 || it->runs[0].lcn < 0) continue;
        p[n].lcn = it->runs[0].lcn;
        p[n].item = i;
        n++;
    }
    qsort(p, n, sizeof(Plaats), plaats_volgorde);
    for (int k = 0; k < n; k += 2) {
        char *pad = kopie(items[p[k].item].pad);
        wis_een(pad);
        free(pad);
    }
    free(p);
}

static void hernoem(const char *van, const char *naar) {
    int i = zoek_item(van, 0);
    if (i < 0) fataal("%s: geen geplant bestand of map", van);
    ntfs_inode *ni = open_pad(van);
    char *o_naar = ouderpad(naar);
    ntfs_inode *dir_naar = open_pad(o_naar);
    int len;
    ntfschar *u = unicode(laatste_deel(naar), &len);
    if (ntfs_link(ni, dir_naar, u, (u8)len)) fataal("%s: koppelen mislukt: %s", naar, strerror(errno));
    free(u);
    ntfs_inode_close(dir_naar);
    char *o_van = ouderpad(van);
    ntfs_inode *dir_van = open_pad(o_van);
    u = unicode(laatste_deel(van), &len);
    /* with a second link left, this only removes the old name */
    if (ntfs_delete(vol, van, ni, dir_van, u, (u8)len)) fataal("%s: oude naam weghalen mislukt", van);
    free(u);
    size_t lv = strlen(van);
    for (int k = 0; k < n_items; k++) {
        if (items[k].gewist) continue;
        if (strncmp(items[k].pad, van, lv) == 0 && (items[k].pad[lv] == 0 || items[k].pad[lv] == '/')) {
            char *nieuw = malloc(strlen(naar) + strlen(items[k].pad) - lv + 1);
            sprintf(nieuw, "%s%s", naar, items[k].pad + lv);
            index_weg(k);
            free(items[k].pad);
            items[k].pad = nieuw;
            index_zet(k);
        }
    }
    items[i].ouder = strcmp(o_naar, "/") == 0 ? -1 : zoek_item(o_naar, 0);
    free(o_naar);
    free(o_van);
}

static Item *gewist_item(const char *pad) {
    int i = zoek_item(pad, 1);
    if (i < 0) fataal("%s: geen gewist bestand", pad);
    return &items[i];
}

static void recordwis(const char *pad) {
    Item *it = gewist_item(pad);
    uint8_t *nul = calloc(1, vol->mft_record_size);
    /* Raw bytes, bypassing the update-sequence protection: the record must not be a FILE record. */
    uint64_t nrs[1 + MAX_UITBREIDINGEN];
    nrs[0] = it->record;
    for (int k = 0; k < it->n_uitbreidingen; k++) nrs[k + 1] = it->uitbreidingen[k];
    for (int k = 0; k <= it->n_uitbreidingen; k++) {
        s64 off = (s64)nrs[k] * vol->mft_record_size;
        if (ntfs_attr_pwrite(vol->mft_na, off, vol->mft_record_size, nul) != (s64)vol->mft_record_size)
            fataal("%s: record %" PRIu64 " wissen mislukt", pad, nrs[k]);
        ntfs_inode_invalidate(vol, MK_MREF(nrs[k], 0));
    }
    it->recordgewist = 1;
    free(nul);
}

/* ---- judgement at the end ---- */

static int cluster_bezet(const uint8_t *bm, int64_t bm_len, int64_t c) {
    if (c < 0 || c >= vol->nr_clusters || c / 8 >= bm_len) return 1;
    return (bm[c / 8] >> (c % 8)) & 1;
}

/* Whether record `nr` still holds what the builder left there for this item. */
static int record_ongeschonden(const Item *it) {
    if (it->recordgewist) return 0;
    MFT_RECORD *m = lees_record(it->record);
    if (!m) return 0;
    int in_use = (m->flags & MFT_RECORD_IN_USE) != 0;
    int ok = m->magic == magic_FILE && le16_to_cpu(m->sequence_number) == it->seq && in_use == !it->gewist;
    free(m);
    return ok;
}

/* Whether the record's first file name is the DOS one (the order of the two names is
   libntfs-3g's; the scanners must keep the long name either way). */
static int dosnaam_eerst(const Item *it) {
    MFT_RECORD *m = lees_record(it->record);
    if (!m) return 0;
    int eerst = 0;
    uint32_t pos = le16_to_cpu(m->attrs_offset);
    while (pos + 16 <= vol->mft_record_size) {
        ATTR_RECORD *a = (ATTR_RECORD *)((uint8_t *)m + pos);
        uint32_t len = le32_to_cpu(a->length);
        if (a->type == AT_END || len < 16 || pos + len > vol->mft_record_size) break;
        if (a->type == AT_FILE_NAME && !a->non_resident) {
            uint16_t vo = le16_to_cpu(a->value_offset);
            if (vo + 66u <= len) eerst = ((FILE_NAME_ATTR *)((uint8_t *)a + vo))->file_name_type == FILE_NAME_DOS;
            break;
        }
        pos += len;
    }
    free(m);
    return eerst;
}

static char *map_van(const Item *it) {
    char *delen[80];
    int n = 0;
    int verloren = 0;
    for (int o = it->ouder; o >= 0 && n < 64; o = items[o].ouder) {
        if (!record_ongeschonden(&items[o])) {
            verloren = 1;
            break;
        }
        delen[n++] = (char *)laatste_deel(items[o].pad);
    }
    size_t lengte = 2 + (verloren ? 16 : 0);
    for (int k = 0; k < n; k++) lengte += strlen(delen[k]) + 1;
    char *m = calloc(1, lengte);
    if (verloren) strcat(m, "\\[verloren map]");
    for (int k = n - 1; k >= 0; k--) {
        strcat(m, "\\");
        strcat(m, delen[k]);
    }
    if (!*m) strcat(m, "\\");
    return m;
}

/* Whether the bytes the deleted file's runs point at still hash to the original: a quick scan can
   judge a file Goed whose clusters a later, since deleted, file overwrote. */
static const char *inhoud_echt(const Item *it) {
    if (it->gecomprimeerd) return "-";
    if (!it->gewist || it->resident) return "ja";
    int64_t cs = vol->cluster_size, over = it->grootte;
    uint8_t *buf = malloc(cs);
    EVP_MD_CTX *md = EVP_MD_CTX_new();
    EVP_DigestInit_ex(md, EVP_sha256(), NULL);
    for (int k = 0; k < it->n_runs && over > 0; k++)
        for (int64_t c = 0; c < it->runs[k].aantal && over > 0; c++) {
            int64_t n = over < cs ? over : cs;
            if (it->runs[k].lcn < 0) memset(buf, 0, n);
            else if (ntfs_pread(vol->dev, (it->runs[k].lcn + c) * cs, n, buf) != n) memset(buf, 0, n);
            EVP_DigestUpdate(md, buf, n);
            over -= n;
        }
    unsigned char h[32];
    unsigned int hl;
    EVP_DigestFinal_ex(md, h, &hl);
    EVP_MD_CTX_free(md);
    free(buf);
    char hex[65];
    for (int i = 0; i < 32; i++) sprintf(hex + 2 * i, "%02x", h[i]);
    return over == 0 && strcmp(hex, it->sha) == 0 ? "ja" : "nee";
}

static void manifest(const char *pad) {
    s64 bm_len = vol->lcnbmp_na->data_size;
    uint8_t *bm = malloc(bm_len);
    if (ntfs_attr_pread(vol->lcnbmp_na, 0, bm_len, bm) != bm_len) fataal("bitmap niet te lezen");
    FILE *f = fopen(pad, "w");
    if (!f) fataal("%s: %s", pad, strerror(errno));
    fprintf(f, "map\tnaam\tgrootte\tsha256\tgewist\tstaat\tintact\topm\techt\trecord\tplek\tgewijzigd\tkenmerken\n");
    for (int i = 0; i < n_items; i++) {
        Item *it = &items[i];
        if (it->is_map) continue;
        if (!it->gewist) {
            /* live files: their runs and time as they are now */
            ntfs_inode *ni = ntfs_pathname_to_inode(vol, NULL, it->pad);
            if (!ni) fataal("%s: levend bestand weg", it->pad);
            bewaar_runs(it, ni);
            it->gewijzigd = unix_tijd(ni->last_data_change_time);
            if (NInoAttrList(ni)) it->attrlijst = 1;
            ntfs_inode_close(ni);
        }
        const char *staat = "goed", *opm = "";
        int intact = 100;
        int64_t cs = vol->cluster_size;
        int64_t plek = -1;
        for (int k = 0; k < it->n_runs; k++)
            if (it->runs[k].lcn >= 0) {
                plek = it->runs[k].lcn * cs;
                break;
            }
        int zichtbaar = record_ongeschonden(it);
        if (!zichtbaar) {
            staat = "-";
            intact = 0;
        } else if (it->grootte == 0) {
            staat = "-"; /* an empty file gives no result */
            intact = 0;
        } else if (it->resident) {
            plek = -1;
        } else if (it->gecomprimeerd) {
            staat = "onbekend";
            intact = 0;
            opm = "NTFS-gecomprimeerd";
            plek = -1;
        } else if (it->gewist) {
            int64_t totaal = 0, bezet = 0, heeft = 0;
            for (int k = 0; k < it->n_runs; k++) {
                heeft += it->runs[k].aantal;
                if (it->runs[k].lcn < 0) continue;
                totaal += it->runs[k].aantal;
                for (int64_t c = 0; c < it->runs[k].aantal; c++) bezet += cluster_bezet(bm, bm_len, it->runs[k].lcn + c);
            }
            if (totaal > 0) {
                intact = (int)((totaal - bezet) * 100 / totaal);
                staat = bezet == 0 ? "goed" : bezet == totaal ? "overschreven" : "deels";
            }
            /* the first bytes are judged only when the file begins with stored data */
            int begin_aanwezig = it->n_runs > 0 && it->runs[0].lcn >= 0;
            if (strcmp(staat, "overschreven") && begin_aanwezig && !cluster_bezet(bm, bm_len, it->runs[0].lcn)) {
                int64_t n = cs < 4096 ? cs : 4096;
                if (it->grootte < n) n = it->grootte;
                uint8_t kop[4096];
                if (ntfs_pread(vol->dev, it->runs[0].lcn * cs, n, kop) == n) {
                    int nul = 1;
                    for (int64_t b = 0; b < n; b++) nul &= kop[b] == 0;
                    if (nul) {
                        staat = "overschreven";
                        intact = 0;
                        opm = "inhoud is nullen (gewist)";
                    }
                }
            }
            int64_t nodig = (it->grootte + cs - 1) / cs;
            if (heeft < nodig) {
                opm = "onvolledig (stukken ontbreken)";
                if (!strcmp(staat, "goed")) staat = "deels";
            }
        }
        char *m = map_van(it);
        char kenmerken[256] = "";
        size_t kl = 0;
#define KENMERK(...) kl += snprintf(kenmerken + kl, sizeof(kenmerken) - kl, "%s", kl ? "," : ""), \
                     kl += snprintf(kenmerken + kl, sizeof(kenmerken) - kl, __VA_ARGS__)
        if (it->resident) KENMERK("resident");
        int aanwezig = 0;
        for (int k = 0; k < it->n_runs; k++) aanwezig += it->runs[k].lcn >= 0;
        if (aanwezig > 1) KENMERK("stukken=%d", aanwezig);
        if (it->attrlijst) KENMERK("attrlijst");
        if (it->ijl) KENMERK("ijl");
        if (it->gecomprimeerd) KENMERK("gecomprimeerd");
        if (it->nullen) KENMERK("nullen");
        if (it->dosnaam[0]) KENMERK("dosnaam=%s", it->dosnaam);
        if (it->dosnaam[0] && zichtbaar && dosnaam_eerst(it)) KENMERK("dos_eerst");
        if (it->recordgewist) KENMERK("recordgewist");
        else if (!zichtbaar) KENMERK("hergebruikt");
        if (it->grootte == 0) KENMERK("leeg");
        fprintf(f, "%s\t%s\t%" PRId64 "\t%s\t%d\t%s\t%d\t%s\t%s\t%" PRIu64 "\t", m, laatste_deel(it->pad), it->grootte,
                it->sha, it->gewist, staat, intact, opm, zichtbaar ? inhoud_echt(it) : "-", it->record);
        if (plek >= 0) fprintf(f, "%" PRId64, plek); else fputc('-', f);
        fprintf(f, "\t%" PRId64 "\t%s\n", it->gewijzigd, kenmerken);
        free(m);
    }
    fclose(f);
    free(bm);
}

/* ---- script ---- */

static int splits(char *regel, char **w) {
    int n = 0;
    char *p = regel;
    while (*p && n < MAX_WOORDEN) {
        while (*p == ' ' || *p == '\t') p++;
        if (!*p || *p == '#') break;
        if (*p == '"') {
            w[n++] = ++p;
            while (*p && *p != '"') p++;
        } else {
            w[n++] = p;
            while (*p && *p != ' ' && *p != '\t') p++;
        }
        if (*p) *p++ = 0;
    }
    return n;
}

static void voer_uit(char **w, int n) {
    const char *c = w[0];
    if (!strcmp(c, "map") && n == 2) map_maken(w[1]);
    else if (!strcmp(c, "schrijf")) schrijf(w, n, 0);
    else if (!strcmp(c, "compact")) schrijf(w, n, 1);
    else if (!strcmp(c, "ijl")) ijl(w, n);
    else if (!strcmp(c, "dosnaam") && n == 3) dosnaam(w[1], w[2]);
    else if (!strcmp(c, "tijd") && n == 3) tijd(w[1], strtoll(w[2], NULL, 10));
    else if (!strcmp(c, "nullen") && n == 2) nullen(w[1]);
    else if (!strcmp(c, "wis") && n == 2) wis_een(w[1]);
    else if (!strcmp(c, "wisboom") && n == 2) wisboom(w[1]);
    else if (!strcmp(c, "dunnen") && n == 2) dunnen(w[1]);
    else if (!strcmp(c, "hernoem") && n == 3) hernoem(w[1], w[2]);
    else if (!strcmp(c, "record_bij") && n == 2) record_vrijgeven(gewist_item(w[1]));
    else if (!strcmp(c, "cluster_bij") && n >= 2) {
        for (int k = 1; k < n; k++) {
            size_t l = strlen(w[k]);
            int gevonden = 0;
            for (int i = 0; i < n_items; i++)
                if (items[i].gewist && items[i].clusters_vast && strncmp(items[i].pad, w[k], l) == 0 &&
                    (items[i].pad[l] == 0 || items[i].pad[l] == '/')) {
                    clusters_vrijgeven(&items[i]);
                    gevonden = 1;
                }
            if (!gevonden) fataal("%s: geen gewist bestand met vastgehouden clusters", w[k]);
        }
        beperkt = 1;
    } else if (!strcmp(c, "recordwis") && n == 2) recordwis(w[1]);
    else fataal("onbekende opdracht of verkeerd aantal woorden: %s", c);
}

int main(int argc, char **argv) {
    const char *beeld = NULL, *script = "-", *manifestpad = NULL;
    int pos = 0;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "-m") && i + 1 < argc) manifestpad = argv[++i];
        else if (pos == 0) beeld = argv[i], pos++;
        else if (pos == 1) script = argv[i], pos++;
        else beeld = NULL;
    }
    if (!beeld) {
        fprintf(stderr, "gebruik: ntfs_bouwer IMAGE [SCRIPT|-] [-m MANIFEST]\n");
        return 2;
    }
    setlocale(LC_ALL, "C.UTF-8");
    FILE *in = strcmp(script, "-") ? fopen(script, "r") : stdin;
    if (!in) {
        fprintf(stderr, "ntfs_bouwer: %s: %s\n", script, strerror(errno));
        return 1;
    }
    vol = ntfs_mount(beeld, NTFS_MNT_NONE);
    if (!vol) {
        fprintf(stderr, "ntfs_bouwer: %s niet te openen: %s\n", beeld, strerror(errno));
        return 1;
    }
    /* The allocator refuses when its free-cluster count is short, and that count is only known
       once asked for. */
    if (ntfs_volume_get_free_space(vol)) {
        fprintf(stderr, "ntfs_bouwer: vrije ruimte van %s onbekend\n", beeld);
        return 1;
    }
    static char regel[1 << 16];
    while (fgets(regel, sizeof regel, in)) {
        regelnr++;
        regel[strcspn(regel, "\r\n")] = 0;
        char *w[MAX_WOORDEN];
        int n = splits(regel, w);
        if (n) voer_uit(w, n);
    }
    if (in != stdin) fclose(in);
    char standaard[4096];
    if (!manifestpad) {
        snprintf(standaard, sizeof standaard, "%s.manifest", beeld);
        manifestpad = standaard;
    }
    for (int i = 0; i < n_items; i++) clusters_vrijgeven(&items[i]);
    manifest(manifestpad);
    for (int i = 0; i < n_items; i++) record_vrijgeven(&items[i]);
    if (ntfs_umount(vol, FALSE)) {
        fprintf(stderr, "ntfs_bouwer: afsluiten mislukt: %s\n", strerror(errno));
        return 1;
    }
    return 0;
}
