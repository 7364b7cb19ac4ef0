// menu (being written)
