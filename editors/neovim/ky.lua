-- Starts ky-lsp for BASIC buffers of the suite. Put this file in ~/.config/nvim/plugin/ (or source
-- it from init.lua); set vim.g.ky_lsp_path when ky-lsp is not on PATH.
vim.cmd([[autocmd BufRead,BufNewFile *.bas,*.BAS,*.inc,*.INC setfiletype kybasic]])

local function start(args)
  local cmd = { vim.g.ky_lsp_path or 'ky-lsp' }
  local config = {
    name = 'ky-lsp',
    cmd = cmd,
    root_dir = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(args.buf), ':p:h'),
  }
  if vim.lsp.start then
    vim.lsp.start(config, { bufnr = args.buf })  -- Neovim 0.8 and later
  else
    local id = vim.g.ky_lsp_client_id
    if not id or vim.lsp.get_client_by_id(id) == nil then
      id = vim.lsp.start_client(config)  -- Neovim 0.7
      vim.g.ky_lsp_client_id = id
    end
    vim.lsp.buf_attach_client(args.buf, id)
  end
end

vim.api.nvim_create_autocmd('FileType', { pattern = 'kybasic', callback = start })
