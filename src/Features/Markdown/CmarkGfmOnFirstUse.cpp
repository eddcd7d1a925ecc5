// The cmark-gfm functions the app calls, each loading the library and its
// extensions at the first call and handing on to them: the program does not
// link cmark-gfm, so a start that renders no Markdown never loads it.

#include "Platform/LazyModule.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

// Forwards a call to the core cmark-gfm library under the function's own name. The functions below
// contain no return statement of their own, so the macro underneath has to hand back the library's
// result.
#define ZORVATH_CMARK_CORE(name, ...) ZORVATH_FIRST_USE_CALL(ZORVATH_CMARK_GFM_LIBRARY, name, __VA_ARGS__)

void cmark_gfm_core_extensions_ensure_registered(void)
{
    // The extensions live in a second library, so this call names it directly instead of going
    // through the core macro. Until it has run, cmark_find_syntax_extension does not know the
    // extensions registered here.
    ZORVATH_FIRST_USE_CALL(ZORVATH_CMARK_GFM_EXTENSIONS_LIBRARY, cmark_gfm_core_extensions_ensure_registered);
}

cmark_syntax_extension *cmark_find_syntax_extension(const char *name)
{
    ZORVATH_CMARK_CORE(cmark_find_syntax_extension, name);
}

cmark_mem *cmark_get_default_mem_allocator()
{
    ZORVATH_CMARK_CORE(cmark_get_default_mem_allocator);
}

cmark_iter *cmark_iter_new(cmark_node *root) { ZORVATH_CMARK_CORE(cmark_iter_new, root); }

void cmark_iter_free(cmark_iter *iter) { ZORVATH_CMARK_CORE(cmark_iter_free, iter); }

cmark_event_type cmark_iter_next(cmark_iter *iter) { ZORVATH_CMARK_CORE(cmark_iter_next, iter); }

cmark_node *cmark_iter_get_node(cmark_iter *iter) { ZORVATH_CMARK_CORE(cmark_iter_get_node, iter); }

cmark_node *cmark_node_first_child(cmark_node *node) { ZORVATH_CMARK_CORE(cmark_node_first_child, node); }

cmark_node *cmark_node_next(cmark_node *node) { ZORVATH_CMARK_CORE(cmark_node_next, node); }

void cmark_node_free(cmark_node *node) { ZORVATH_CMARK_CORE(cmark_node_free, node); }

const char *cmark_node_get_literal(cmark_node *node) { ZORVATH_CMARK_CORE(cmark_node_get_literal, node); }

int cmark_node_get_start_line(cmark_node *node) { ZORVATH_CMARK_CORE(cmark_node_get_start_line, node); }

int cmark_node_get_start_column(cmark_node *node) { ZORVATH_CMARK_CORE(cmark_node_get_start_column, node); }

cmark_node_type cmark_node_get_type(cmark_node *node) { ZORVATH_CMARK_CORE(cmark_node_get_type, node); }

cmark_parser *cmark_parser_new(int options) { ZORVATH_CMARK_CORE(cmark_parser_new, options); }

void cmark_parser_free(cmark_parser *parser) { ZORVATH_CMARK_CORE(cmark_parser_free, parser); }

int cmark_parser_attach_syntax_extension(cmark_parser *parser, cmark_syntax_extension *extension)
{
    ZORVATH_CMARK_CORE(cmark_parser_attach_syntax_extension, parser, extension);
}

// The length travels with the buffer, so the text needs no terminating null and may arrive in
// several pieces before cmark_parser_finish.
void cmark_parser_feed(cmark_parser *parser, const char *buffer, size_t len)
{
    ZORVATH_CMARK_CORE(cmark_parser_feed, parser, buffer, len);
}

// The returned tree is the caller's to release with cmark_node_free, separately from the parser.
cmark_node *cmark_parser_finish(cmark_parser *parser) { ZORVATH_CMARK_CORE(cmark_parser_finish, parser); }

// The list still belongs to the parser, so the parser must stay alive until cmark_render_html has
// used it.
cmark_llist *cmark_parser_get_syntax_extensions(cmark_parser *parser)
{
    ZORVATH_CMARK_CORE(cmark_parser_get_syntax_extensions, parser);
}

// The caller owns the returned buffer and releases it through the allocator the tree was made
// with.
char *cmark_render_html(cmark_node *root, int options, cmark_llist *extensions)
{
    ZORVATH_CMARK_CORE(cmark_render_html, root, options, extensions);
}
