"""One error type for every content fault, so that the builder prints one line and stops."""


class ContentError(Exception):
    """A fault in the content, named by file and, where known, page and item."""

    def __init__(self, file, what, page=None, item=None, symbol=None, frame=None):
        self.file = str(file)
        self.what = what
        self.page = page
        self.item = item
        self.symbol = symbol
        self.frame = frame
        super().__init__(self.line())

    def __reduce__(self):
        # A fault found in a worker process comes back pickled: made again from its fields, not
        # from the one line that Exception would keep.
        return type(self), (self.file, self.what, self.page, self.item, self.symbol, self.frame)

    def line(self):
        parts = [self.file]
        if self.page is not None:
            parts.append(f"page {self.page}")
        if self.symbol is not None:
            parts.append(f"symbol {self.symbol}")
        if self.item is not None:
            parts.append(f"item {self.item}")
        if self.frame is not None:
            parts.append(f"frame {self.frame}")
        return ": ".join(parts) + ": " + self.what


class Where:
    """A place in the content that later faults are blamed on."""

    __slots__ = ("file", "page", "item", "symbol")

    def __init__(self, file, page=None, item=None, symbol=None):
        self.file, self.page, self.item, self.symbol = str(file), page, item, symbol

    def error(self, what, frame=None):
        return ContentError(self.file, what, self.page, self.item, self.symbol, frame)

    def at(self, **changes):
        fields = {k: getattr(self, k) for k in self.__slots__}
        fields.update(changes)
        return Where(**fields)
