-- Creates a new, current repository. One statement per line.
CREATE TABLE node (node_id bigint NOT NULL AUTO_INCREMENT, name text, group_id bigint NOT NULL DEFAULT 0, user_id bigint NOT NULL DEFAULT 0, rights varchar(3) NOT NULL DEFAULT 'wr-', date_cre varchar(20) NOT NULL DEFAULT '', date_upd varchar(20) NOT NULL DEFAULT '', type int(11) NULL, PRIMARY KEY (node_id), KEY node_name (name(100)), FULLTEXT KEY ft_node_name (name)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;
CREATE TABLE association (assoc_id bigint NOT NULL AUTO_INCREMENT, assoc_type bigint NOT NULL DEFAULT 0, PRIMARY KEY (assoc_id), KEY assoc_type (assoc_type)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;
CREATE TABLE assoc_member (assoc_id bigint NOT NULL, member_id bigint NOT NULL, role_id bigint NOT NULL, KEY by_assoc (assoc_id, member_id, role_id), KEY by_member (member_id, assoc_id, role_id), KEY role_id (role_id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;
CREATE TABLE assoc_scope (assoc_id bigint NOT NULL, scope_id bigint NOT NULL, KEY assoc_id (assoc_id), KEY scope_id (scope_id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;
CREATE TABLE node_scope (node_id bigint NOT NULL, scope_id bigint NOT NULL, KEY node_id (node_id), KEY scope_id (scope_id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;
CREATE TABLE doc_scope (doc_id bigint NOT NULL, scope_id bigint NOT NULL, KEY doc_id (doc_id), KEY scope_id (scope_id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;
CREATE TABLE documents (id bigint NOT NULL AUTO_INCREMENT, user bigint NOT NULL DEFAULT 0, group_id bigint NOT NULL DEFAULT 0, rights varchar(3) NOT NULL DEFAULT 'wr-', doctype varchar(255) NOT NULL DEFAULT '', title text, data longblob, textsearch longtext, size bigint NOT NULL DEFAULT 0, date_cre varchar(20) NOT NULL DEFAULT '', date_last_modif varchar(20) NOT NULL DEFAULT '', lock_user bigint NOT NULL DEFAULT 0, lock_timestamp varchar(20) NOT NULL DEFAULT '', lock_descr text, PRIMARY KEY (id), KEY doctype (doctype), KEY by_title (title(191)), FULLTEXT KEY ft_title (title), FULLTEXT KEY ft_textsearch (textsearch)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;
CREATE TABLE node_doc (id_node bigint NOT NULL, id_doc bigint NOT NULL, inheritable tinyint NOT NULL DEFAULT 0, KEY id_node (id_node), KEY id_doc (id_doc)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;
CREATE TABLE properties (node_id bigint NOT NULL, category text, name text, inheritable tinyint NOT NULL DEFAULT 0, value text, KEY node_id (node_id), FULLTEXT KEY ft_category (category), FULLTEXT KEY ft_name (name), FULLTEXT KEY ft_value (value)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;
CREATE TABLE user (user_id bigint NOT NULL AUTO_INCREMENT, name varchar(255) NOT NULL, history text, language varchar(64), lastlogin datetime NULL, preferences text, lastnode bigint NOT NULL DEFAULT 0, shortcuts text, window_width text, window_height text, window_x text, window_y text, window_status text, admin tinyint NOT NULL DEFAULT 0, password_hash varchar(255) NULL, PRIMARY KEY (user_id), UNIQUE KEY user_name (name)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;
CREATE TABLE groups (group_id bigint NOT NULL AUTO_INCREMENT, name varchar(255) NOT NULL, PRIMARY KEY (group_id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;
CREATE TABLE user_group (user_id bigint NOT NULL, group_id bigint NOT NULL, main_group tinyint NOT NULL DEFAULT 0, KEY user_id (user_id), KEY group_id (group_id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;
CREATE TABLE calendar (idcal bigint(20) NOT NULL AUTO_INCREMENT, namecal tinytext, PRIMARY KEY (idcal), FULLTEXT KEY iname (namecal)) ENGINE=InnoDB AUTO_INCREMENT=53 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;
CREATE TABLE event_calendar (idcal bigint(20) NOT NULL, idevent bigint(20) NOT NULL, PRIMARY KEY (idcal,idevent)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;
CREATE TABLE recurrence (id bigint(20) NOT NULL AUTO_INCREMENT, node_id bigint(20) DEFAULT NULL, start_date datetime DEFAULT NULL, stop_date datetime DEFAULT NULL, recurrence datetime DEFAULT NULL, PRIMARY KEY (id), KEY node_recs (node_id,start_date)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;
-- The built-in topics, owned by user 1 and group 1.
INSERT INTO node (node_id, name, group_id, user_id, rights, date_cre, date_upd) VALUES (1, 'Root', 1, 1, 'wrr', date_format(now(), '%Y%m%d%H%i%s'), date_format(now(), '%Y%m%d%H%i%s'));
INSERT INTO node (node_id, name, group_id, user_id, rights, date_cre, date_upd) VALUES (2, 'Hidden', 1, 1, 'wrr', date_format(now(), '%Y%m%d%H%i%s'), date_format(now(), '%Y%m%d%H%i%s'));
INSERT INTO node (node_id, name, group_id, user_id, rights, date_cre, date_upd) VALUES (3, 'Association type', 1, 1, 'wrr', date_format(now(), '%Y%m%d%H%i%s'), date_format(now(), '%Y%m%d%H%i%s'));
INSERT INTO node (node_id, name, group_id, user_id, rights, date_cre, date_upd) VALUES (4, 'Role', 1, 1, 'wrr', date_format(now(), '%Y%m%d%H%i%s'), date_format(now(), '%Y%m%d%H%i%s'));
INSERT INTO node (node_id, name, group_id, user_id, rights, date_cre, date_upd) VALUES (5, 'Scope', 1, 1, 'wrr', date_format(now(), '%Y%m%d%H%i%s'), date_format(now(), '%Y%m%d%H%i%s'));
INSERT INTO node (node_id, name, group_id, user_id, rights, date_cre, date_upd) VALUES (6, 'Metadata', 1, 1, 'wrr', date_format(now(), '%Y%m%d%H%i%s'), date_format(now(), '%Y%m%d%H%i%s'));
INSERT INTO node (node_id, name, group_id, user_id, rights, date_cre, date_upd) VALUES (7, 'Orphans', 1, 1, 'wrr', date_format(now(), '%Y%m%d%H%i%s'), date_format(now(), '%Y%m%d%H%i%s'));
INSERT INTO node (node_id, name, group_id, user_id, rights, date_cre, date_upd) VALUES (8, 'Related', 1, 1, 'wrr', date_format(now(), '%Y%m%d%H%i%s'), date_format(now(), '%Y%m%d%H%i%s'));
INSERT INTO node (node_id, name, group_id, user_id, rights, date_cre, date_upd) VALUES (9, 'Hierarchy', 1, 1, 'wrr', date_format(now(), '%Y%m%d%H%i%s'), date_format(now(), '%Y%m%d%H%i%s'));
INSERT INTO node (node_id, name, group_id, user_id, rights, date_cre, date_upd) VALUES (10, 'Upper topic', 1, 1, 'wrr', date_format(now(), '%Y%m%d%H%i%s'), date_format(now(), '%Y%m%d%H%i%s'));
INSERT INTO node (node_id, name, group_id, user_id, rights, date_cre, date_upd) VALUES (11, 'Sub-topic', 1, 1, 'wrr', date_format(now(), '%Y%m%d%H%i%s'), date_format(now(), '%Y%m%d%H%i%s'));
INSERT INTO node (node_id, name, group_id, user_id, rights, date_cre, date_upd) VALUES (12, 'Member', 1, 1, 'wrr', date_format(now(), '%Y%m%d%H%i%s'), date_format(now(), '%Y%m%d%H%i%s'));
INSERT INTO node (node_id, name, group_id, user_id, rights, date_cre, date_upd) VALUES (13, 'Constraint', 1, 1, 'wrr', date_format(now(), '%Y%m%d%H%i%s'), date_format(now(), '%Y%m%d%H%i%s'));
INSERT INTO node (node_id, name, group_id, user_id, rights, date_cre, date_upd) VALUES (14, 'Class link', 1, 1, 'wrr', date_format(now(), '%Y%m%d%H%i%s'), date_format(now(), '%Y%m%d%H%i%s'));
INSERT INTO node (node_id, name, group_id, user_id, rights, date_cre, date_upd) VALUES (15, 'Instance', 1, 1, 'wrr', date_format(now(), '%Y%m%d%H%i%s'), date_format(now(), '%Y%m%d%H%i%s'));
INSERT INTO node (node_id, name, group_id, user_id, rights, date_cre, date_upd) VALUES (16, 'Class', 1, 1, 'wrr', date_format(now(), '%Y%m%d%H%i%s'), date_format(now(), '%Y%m%d%H%i%s'));
INSERT INTO node (node_id, name, group_id, user_id, rights, date_cre, date_upd) VALUES (17, 'Classes', 1, 1, 'wrr', date_format(now(), '%Y%m%d%H%i%s'), date_format(now(), '%Y%m%d%H%i%s'));
INSERT INTO node (node_id, name, group_id, user_id, rights, date_cre, date_upd) VALUES (18, 'Subclass', 1, 1, 'wrr', date_format(now(), '%Y%m%d%H%i%s'), date_format(now(), '%Y%m%d%H%i%s'));
INSERT INTO node (node_id, name, group_id, user_id, rights, date_cre, date_upd) VALUES (19, 'Event', 1, 1, 'wrr', date_format(now(), '%Y%m%d%H%i%s'), date_format(now(), '%Y%m%d%H%i%s'));
-- Class links: the hidden class under the class root; the association types, roles and scopes under their classes.
INSERT INTO association (assoc_id, assoc_type) VALUES (1, 14);
INSERT INTO assoc_member (assoc_id, member_id, role_id) VALUES (1, 17, 16), (1, 2, 18);
INSERT INTO association (assoc_id, assoc_type) VALUES (2, 14);
INSERT INTO assoc_member (assoc_id, member_id, role_id) VALUES (2, 2, 16), (2, 3, 18);
INSERT INTO association (assoc_id, assoc_type) VALUES (3, 14);
INSERT INTO assoc_member (assoc_id, member_id, role_id) VALUES (3, 2, 16), (3, 4, 18);
INSERT INTO association (assoc_id, assoc_type) VALUES (4, 14);
INSERT INTO assoc_member (assoc_id, member_id, role_id) VALUES (4, 2, 16), (4, 5, 18);
INSERT INTO association (assoc_id, assoc_type) VALUES (5, 14);
INSERT INTO assoc_member (assoc_id, member_id, role_id) VALUES (5, 3, 16), (5, 8, 18);
INSERT INTO association (assoc_id, assoc_type) VALUES (6, 14);
INSERT INTO assoc_member (assoc_id, member_id, role_id) VALUES (6, 3, 16), (6, 9, 18);
INSERT INTO association (assoc_id, assoc_type) VALUES (7, 14);
INSERT INTO assoc_member (assoc_id, member_id, role_id) VALUES (7, 3, 16), (7, 14, 18);
INSERT INTO association (assoc_id, assoc_type) VALUES (8, 14);
INSERT INTO assoc_member (assoc_id, member_id, role_id) VALUES (8, 4, 16), (8, 10, 18);
INSERT INTO association (assoc_id, assoc_type) VALUES (9, 14);
INSERT INTO assoc_member (assoc_id, member_id, role_id) VALUES (9, 4, 16), (9, 11, 18);
INSERT INTO association (assoc_id, assoc_type) VALUES (10, 14);
INSERT INTO assoc_member (assoc_id, member_id, role_id) VALUES (10, 4, 16), (10, 12, 18);
INSERT INTO association (assoc_id, assoc_type) VALUES (11, 14);
INSERT INTO assoc_member (assoc_id, member_id, role_id) VALUES (11, 4, 16), (11, 13, 18);
INSERT INTO association (assoc_id, assoc_type) VALUES (12, 14);
INSERT INTO assoc_member (assoc_id, member_id, role_id) VALUES (12, 4, 16), (12, 15, 18);
INSERT INTO association (assoc_id, assoc_type) VALUES (13, 14);
INSERT INTO assoc_member (assoc_id, member_id, role_id) VALUES (13, 4, 16), (13, 16, 18);
INSERT INTO association (assoc_id, assoc_type) VALUES (14, 14);
INSERT INTO assoc_member (assoc_id, member_id, role_id) VALUES (14, 4, 16), (14, 18, 18);
INSERT INTO association (assoc_id, assoc_type) VALUES (15, 14);
INSERT INTO assoc_member (assoc_id, member_id, role_id) VALUES (15, 5, 16), (15, 6, 18);
-- Association 22: the orphans holder hangs under the root.
INSERT INTO association (assoc_id, assoc_type) VALUES (22, 9);
INSERT INTO assoc_member (assoc_id, member_id, role_id) VALUES (22, 1, 10), (22, 7, 11);
-- Event: a class under the class root, in the metadata scope.
INSERT INTO node_scope (node_id, scope_id) VALUES (19, 6);
INSERT INTO association (assoc_id, assoc_type) VALUES (23, 14);
INSERT INTO assoc_member (assoc_id, member_id, role_id) VALUES (23, 17, 16), (23, 19, 18);
INSERT INTO assoc_scope (assoc_id, scope_id) VALUES (23, 6);
-- The single-user account, its group and its per-user defaults.
INSERT INTO groups (group_id, name) VALUES (1, 'Users');
INSERT INTO user (user_id, name, admin, language, preferences, lastnode, history, shortcuts, window_width, window_height, window_x, window_y, window_status) VALUES (1, 'Mhwarirw_Vdkm', 0, '', '', 0, '1;0;', '1;0;7;0', '0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;', '0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;', '0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;', '0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;', '1;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;');
INSERT INTO user_group (user_id, group_id, main_group) VALUES (1, 1, 1);
-- The version last, made with its row in one statement: a creation cut short
-- (a kill, a full disk) leaves no version table, and the next start makes the
-- repository again.
CREATE TABLE version (versnum varchar(20) NOT NULL) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci SELECT '1.0' AS versnum;
