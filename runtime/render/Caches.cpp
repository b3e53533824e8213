/*
 * Empties the render context's picture pools, then the raster or layout cache on the node itself,
 * and recurses through its children.
 */
#include "runtime/render/Caches.h"

#include "runtime/Node.h"
#include "runtime/Shape.h"
#include "runtime/TextField.h"
#include "runtime/render/RenderContext.h"
#include "runtime/render/ShapeCache.h"

namespace rt::render {

void dropCaches(Node& root) {
    // A tree without a render context still loses the caches held on its nodes.
    if (RenderContext* context = root.renderContext()) {
        context->largePictures().dropAll();
        context->symbolPictures().dropAll();
    }
    if (auto* shape = dynamic_cast<Shape*>(&root)) shape->setRasterCache(nullptr);
    if (auto* text = dynamic_cast<TextField*>(&root)) text->setLayoutCache(nullptr);
    for (const auto& child : root.children())
        if (child) dropCaches(*child);
}

}  // namespace rt::render
