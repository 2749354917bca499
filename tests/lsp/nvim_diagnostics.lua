-- Headless Neovim with its built-in client and the set-up of editors/neovim: opens the file given
-- after "--" and prints each diagnostic as "LINE: [CODE] MESSAGE" (lines from 1), then quits.
local here = debug.getinfo(1, 'S').source:sub(2):match('(.*/)')
vim.g.ky_lsp_path = os.getenv('KY_LSP')
vim.cmd('source ' .. here .. '../../editors/neovim/ky.lua')
vim.cmd('edit ' .. vim.fn.fnameescape(vim.v.argv[#vim.v.argv]))
local got = vim.wait(10000, function() return #vim.diagnostic.get(0) > 0 end, 20)
if not got then
  io.stdout:write('no diagnostics\n')
  vim.cmd('cquit 1')
end
for _, d in ipairs(vim.diagnostic.get(0)) do
  io.stdout:write(string.format('%d: [%s] %s\n', d.lnum + 1, tostring(d.code or (d.user_data and d.user_data.lsp and d.user_data.lsp.code)), d.message))
end
vim.cmd('qall!')
