/*
 * Turns sprite text files into one packed image with a sprite record for each frame. Files are
 * read in path order and resolved through a SpriteBook, then the frames are rendered, equal images
 * merged, and the distinct ones laid out on shelves and copied into the atlas. An index into the
 * images list ties these steps together: the hash buckets, the frame table and the packing order
 * all hold such indices, so that list is never reordered.
 */
#include "platform/atlas_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace platform {

namespace {

// One distinct rendered image; frames with the same pixels share one rectangle.
struct Image {
    int w = 0, h = 0;
    size_t offset = 0;  // into the pixel pool
    int x = 0, y = 0;   // where it was packed
};

// FNV-style, a texel at a time: equal images hash equal, and a clash only costs a compare.
uint64_t Hash(int w, int h, const uint8_t* p, size_t n) {
    // The size goes into the start value, so a 2x8 and a 4x4 image with the same bytes get
    // different keys.
    uint64_t v = 1469598103934665603ull ^ (static_cast<uint64_t>(w) << 32 | static_cast<uint32_t>(h));
    for (size_t i = 0; i + 4 <= n; i += 4) {
        uint32_t texel;
        std::memcpy(&texel, p + i, 4);
        v = (v ^ texel) * 1099511628211ull;
    }
    return v;
}

// The smallest power of two not below v: 5 gives 8, 8 gives 8, 0 gives 1. v must not exceed 2^30,
// the largest power of two an int holds.
int NextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

}  // namespace

std::vector<SpriteFile> ReadSpriteFolder(const std::string& folder, std::vector<SpriteError>& errors) {
    namespace fs = std::filesystem;
    std::vector<SpriteFile> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        errors.push_back({folder, 0, "no sprite folder here"});
        return files;
    }
    std::vector<fs::path> paths;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".px") paths.push_back(it->path());
    // The files found before the listing failed are still read below.
    if (ec) errors.push_back({folder, 0, "could not list the folder: " + ec.message()});
    // Directory order is unspecified, and sorting makes the files reach the book in the same order
    // on each run.
    std::sort(paths.begin(), paths.end());
    for (const fs::path& p : paths) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // Tests in and not text, because an empty file marks text as failed; such a file is kept
        // with empty text.
        if (!in) {
            errors.push_back({p.string(), 0, "could not read the file"});
            continue;
        }
        files.push_back({p.string(), text.str()});
    }
    return files;
}

Atlas BuildAtlas(const std::vector<SpriteFile>& files, std::vector<SpriteError>& errors) {
    SpriteBook book;
    for (const SpriteFile& f : files) book.AddFile(f.path, f.text);
    book.Resolve();
    // Copied after Resolve, so that errors found while resolving are included along with those
    // from adding the files.
    errors.insert(errors.end(), book.errors().begin(), book.errors().end());
    return BuildAtlas(book);
}

Atlas BuildAtlas(const SpriteBook& book) {
    std::vector<const SpriteArt*> arts = book.Sprites();
    SpriteArt fallback;
    // arts holds a pointer to fallback, which therefore lives until the function ends. The
    // lower_bound insertion relies on the book's list being sorted by name and keeps it so.
    if (!book.Find(kTestSpriteName)) {
        fallback = BuiltInTestSprite();
        arts.insert(
            std::lower_bound(arts.begin(), arts.end(), &fallback,
                             [](const SpriteArt* a, const SpriteArt* b) { return a->name < b->name; }),
            &fallback);
    }

    // Render every frame once; identical images (a frame picked twice, a mirror of a symmetric
    // sprite) are stored once.
    std::vector<uint8_t> pool;
    std::vector<Image> images;
    std::unordered_map<uint64_t, std::vector<int>> byHash;
    // frameImage[s][i] is the index in images of frame i of sprite s.
    std::vector<std::vector<int>> frameImage(arts.size());
    std::vector<uint8_t> scratch;
    for (size_t s = 0; s < arts.size(); ++s) {
        for (const Frame& f : arts[s]->frames) {
            size_t n = static_cast<size_t>(f.w) * f.h * 4;
            scratch.resize(n);
            book.Render(f, scratch.data());
            uint64_t key = Hash(f.w, f.h, scratch.data(), n);
            int found = -1;
            // The key only narrows the search; size and bytes decide whether two images are the
            // same.
            for (int id : byHash[key]) {
                const Image& im = images[id];
                if (im.w == f.w && im.h == f.h &&
                    std::memcmp(pool.data() + im.offset, scratch.data(), n) == 0) {
                    found = id;
                    break;
                }
            }
            if (found < 0) {
                found = static_cast<int>(images.size());
                // The offset is the pool's size before the insertion on the next line, so the
                // order of these two matters.
                images.push_back({f.w, f.h, pool.size(), 0, 0});
                pool.insert(pool.end(), scratch.begin(), scratch.end());
                byHash[key].push_back(found);
            }
            frameImage[s].push_back(found);
        }
    }

    // Shelf packing, tallest first. One transparent texel separates images from each other and
    // from the atlas edge, so filtering never bleeds a neighbour in.
    std::vector<int> order(images.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // Falling back to the index leaves no ties, so the layout does not depend on how the sort
    // treats equal sizes.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (images[a].h != images[b].h) return images[a].h > images[b].h;
        if (images[a].w != images[b].w) return images[a].w > images[b].w;
        return a < b;
    });
    long long area = 0;
    int widest = 0;
    for (const Image& im : images) {
        area += static_cast<long long>(im.w + 1) * (im.h + 1);
        widest = std::max(widest, im.w);
    }
    // Aims at a roughly square atlas. Ten 16x16 images count 17 * 17 each, 2890 in all; the root
    // rounds up to 54 and the width becomes 64. The widest + 2 bound leaves room for the largest
    // image and a texel on both sides, so it fits on a fresh shelf.
    int width =
        std::max(NextPow2(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area))))), widest + 2);
    int x = 1, y = 1, shelf = 0;
    for (int id : order) {
        Image& im = images[id];
        // With ten 16x16 images and width 64, x runs 1, 18, 35; at 52 the next would need 69, so a
        // new shelf starts at y = 18.
        if (x + im.w + 1 > width) {
            y += shelf + 1;
            x = 1;
            shelf = 0;
        }
        im.x = x;
        im.y = y;
        x += im.w + 1;
        shelf = std::max(shelf, im.h);
    }

    Atlas atlas;
    atlas.width = width;
    // The last shelf's top, its height and the border texel: four shelves of 16 end at 52 + 16 + 1
    // = 69. The height is not rounded to a power of two.
    atlas.height = images.empty() ? 1 : y + shelf + 1;
    // The zero fill is what makes the gaps between images transparent.
    atlas.pixels.assign(static_cast<size_t>(atlas.width) * atlas.height * 4, 0);
    for (const Image& im : images)
        for (int row = 0; row < im.h; ++row)
            std::memcpy(&atlas.pixels[(static_cast<size_t>(im.y + row) * atlas.width + im.x) * 4],
                        &pool[im.offset + static_cast<size_t>(row) * im.w * 4],
                        static_cast<size_t>(im.w) * 4);

    for (size_t s = 0; s < arts.size(); ++s) {
        const SpriteArt& art = *arts[s];
        SpriteSheet sheet;
        sheet.name = art.name;
        sheet.data = art.data;
        for (size_t i = 0; i < art.frames.size(); ++i) {
            const Frame& f = art.frames[i];
            const Image& im = images[frameImage[s][i]];
            // Frames that share an image still get a Sprite each, because their names and pivots
            // can differ.
            auto sprite = std::make_unique<Sprite>();
            sprite->name = art.frames.size() == 1 ? art.name : art.name + "#" + std::to_string(i);
            sprite->x = im.x;
            sprite->y = im.y;
            sprite->w = im.w;
            sprite->h = im.h;
            sprite->pivotX = f.pivotX;
            sprite->pivotY = f.pivotY;
            sheet.frames.push_back(sprite.get());
            // The store owns the sprites on the heap, so the raw pointers in the sheets and in
            // test stay valid when the store grows or the atlas is moved.
            atlas.spriteStore.push_back(std::move(sprite));
        }
        atlas.sheets.emplace(art.name, std::move(sheet));
    }
    atlas.test = atlas.sheets.at(std::string(kTestSpriteName)).frames.at(0);
    return atlas;
}

}  // namespace platform
